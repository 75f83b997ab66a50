#include <fmt/format.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cstring>
#include <vector>

#include "platform/media/AudioDecoder.h"
#include "platform/media/ffmpeg/FFmpegSupport.h"

namespace vx {
namespace {

// Containers an audio file or a recording comes in; nothing else is probed.
constexpr const char* kDemuxers = "mov,mp4,m4a,3gp,3g2,mj2,mp3,caf,wav,aiff,flac,ogg,matroska,webm,aac";

struct AVIOFree {
  void operator()(AVIOContext* c) const {
    av_freep(&c->buffer);
    avio_context_free(&c);
  }
};

struct MemoryReader {
  std::string_view bytes;
  std::size_t position = 0;
};

int readMemory(void* opaque, std::uint8_t* buffer, int size) {
  auto* reader = static_cast<MemoryReader*>(opaque);
  const std::size_t left = reader->bytes.size() - reader->position;
  if (left == 0) return AVERROR_EOF;
  const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(size));
  std::memcpy(buffer, reader->bytes.data() + reader->position, n);
  reader->position += n;
  return static_cast<int>(n);
}

std::int64_t seekMemory(void* opaque, std::int64_t offset, int whence) {
  auto* reader = static_cast<MemoryReader*>(opaque);
  if (whence == AVSEEK_SIZE) return static_cast<std::int64_t>(reader->bytes.size());
  std::int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<std::int64_t>(reader->position); break;
    case SEEK_END: base = static_cast<std::int64_t>(reader->bytes.size()); break;
    default: return -1;
  }
  const std::int64_t target = base + offset;
  if (target < 0 || target > static_cast<std::int64_t>(reader->bytes.size())) return -1;
  reader->position = static_cast<std::size_t>(target);
  return target;
}

// Decodes the opened input's first audio stream.
std::expected<AudioDecodeResult, MediaError> decodeOpened(AVFormatContext* input, std::string_view name,
                                                          AudioDecodeFormat format, const AudioBlockSink& sink) {
  using ffmpeg::error;
  if (const int rc = avformat_find_stream_info(input, nullptr); rc < 0) {
    return std::unexpected(error(MediaError::Kind::readFailed, fmt::format("could not read {}", name), rc));
  }
  const AVCodec* codec = nullptr;
  const int streamIndex = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (streamIndex == AVERROR_STREAM_NOT_FOUND) return AudioDecodeResult{};
  if (streamIndex < 0 || !codec) {
    return std::unexpected(error(MediaError::Kind::readFailed, fmt::format("no decoder for the audio of {}", name), streamIndex));
  }
  AVStream* stream = input->streams[streamIndex];
  ffmpeg::CodecContextPtr decoder(avcodec_alloc_context3(codec));
  if (!decoder) return std::unexpected(MediaError(MediaError::Kind::readFailed, "out of memory"));
  if (const int rc = avcodec_parameters_to_context(decoder.get(), stream->codecpar); rc < 0) {
    return std::unexpected(error(MediaError::Kind::readFailed, fmt::format("could not read the audio of {}", name), rc));
  }
  if (const int rc = avcodec_open2(decoder.get(), codec, nullptr); rc < 0) {
    return std::unexpected(error(MediaError::Kind::readFailed, fmt::format("could not decode the audio of {}", name), rc));
  }
  if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&decoder->ch_layout, decoder->ch_layout.nb_channels > 0 ? decoder->ch_layout.nb_channels : 1);
  }
  AVChannelLayout outLayout;
  av_channel_layout_default(&outLayout, format.channels);
  SwrContext* rawSwr = nullptr;
  if (const int rc = swr_alloc_set_opts2(&rawSwr, &outLayout, AV_SAMPLE_FMT_FLT, format.sampleRate, &decoder->ch_layout,
                                         decoder->sample_fmt, decoder->sample_rate, 0, nullptr);
      rc < 0) {
    return std::unexpected(error(MediaError::Kind::readFailed, "could not convert the audio", rc));
  }
  ffmpeg::SwrPtr swr(rawSwr);
  if (const int rc = swr_init(swr.get()); rc < 0) {
    return std::unexpected(error(MediaError::Kind::readFailed, "could not convert the audio", rc));
  }

  AudioDecodeResult result{true, 0};
  ffmpeg::PacketPtr packet(av_packet_alloc());
  ffmpeg::FramePtr frame(av_frame_alloc());
  std::vector<float> converted;
  bool stopped = false;

  auto emit = [&](const AVFrame* in) -> std::expected<void, MediaError> {
    const int inSamples = in ? in->nb_samples : 0;
    const int capacity = swr_get_out_samples(swr.get(), inSamples);
    if (capacity <= 0) return {};
    converted.resize(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(format.channels));
    std::uint8_t* out[] = {reinterpret_cast<std::uint8_t*>(converted.data())};
    const int n = swr_convert(swr.get(), out, capacity, in ? const_cast<const std::uint8_t**>(in->extended_data) : nullptr,
                              inSamples);
    if (n < 0) return std::unexpected(error(MediaError::Kind::readFailed, "could not convert the audio", n));
    if (n > 0) {
      result.frames += n;
      if (!sink(std::span<const float>(converted.data(), static_cast<std::size_t>(n) * static_cast<std::size_t>(format.channels)))) {
        stopped = true;
      }
    }
    return {};
  };
  auto drain = [&]() -> std::expected<void, MediaError> {
    while (!stopped) {
      const int rc = avcodec_receive_frame(decoder.get(), frame.get());
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
      if (rc < 0) return std::unexpected(error(MediaError::Kind::readFailed, fmt::format("could not decode the audio of {}", name), rc));
      auto ok = emit(frame.get());
      av_frame_unref(frame.get());
      if (!ok) return ok;
    }
    return {};
  };

  while (!stopped) {
    const int rc = av_read_frame(input, packet.get());
    if (rc == AVERROR_EOF) break;
    if (rc < 0) return std::unexpected(error(MediaError::Kind::readFailed, fmt::format("could not read {}", name), rc));
    if (packet->stream_index == streamIndex) {
      const int sent = avcodec_send_packet(decoder.get(), packet.get());
      av_packet_unref(packet.get());
      // A damaged packet is skipped, as players do.
      if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
        return std::unexpected(error(MediaError::Kind::readFailed, fmt::format("could not decode the audio of {}", name), sent));
      }
      if (auto ok = drain(); !ok) return std::unexpected(ok.error());
    } else {
      av_packet_unref(packet.get());
    }
  }
  if (!stopped) {
    avcodec_send_packet(decoder.get(), nullptr);
    if (auto ok = drain(); !ok) return std::unexpected(ok.error());
    // What the resampler still holds.
    while (!stopped && swr_get_delay(swr.get(), format.sampleRate) > 0) {
      const std::int64_t before = result.frames;
      if (auto ok = emit(nullptr); !ok) return std::unexpected(ok.error());
      if (result.frames == before) break;
    }
  }
  return result;
}

ffmpeg::InputPtr allocateInput() {
  ffmpeg::quietLogging();
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) return nullptr;
  raw->format_whitelist = av_strdup(kDemuxers);
  raw->protocol_whitelist = av_strdup("file");
  return ffmpeg::InputPtr(raw);
}

}  // namespace

std::expected<AudioDecodeResult, MediaError> decodeAudioFile(const std::filesystem::path& path, AudioDecodeFormat format,
                                                             const AudioBlockSink& sink) {
  const std::string name = path.filename().string();
  ffmpeg::InputPtr input = allocateInput();
  if (!input) return std::unexpected(MediaError(MediaError::Kind::readFailed, "out of memory"));
  AVFormatContext* raw = input.release();
  // avformat_open_input frees the context itself when it fails.
  if (const int rc = avformat_open_input(&raw, ("file:" + path.string()).c_str(), nullptr, nullptr); rc < 0) {
    return std::unexpected(ffmpeg::error(MediaError::Kind::readFailed, fmt::format("could not open {}", name), rc));
  }
  input.reset(raw);
  return decodeOpened(input.get(), name, format, sink);
}

std::expected<AudioDecodeResult, MediaError> decodeAudioBytes(std::string_view bytes, AudioDecodeFormat format,
                                                              const AudioBlockSink& sink) {
  constexpr int kBufferSize = 32 * 1024;
  MemoryReader reader{bytes, 0};
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
  if (!buffer) return std::unexpected(MediaError(MediaError::Kind::readFailed, "out of memory"));
  std::unique_ptr<AVIOContext, AVIOFree> io(avio_alloc_context(buffer, kBufferSize, 0, &reader, readMemory, nullptr, seekMemory));
  if (!io) {
    av_free(buffer);
    return std::unexpected(MediaError(MediaError::Kind::readFailed, "out of memory"));
  }
  ffmpeg::InputPtr input = allocateInput();
  if (!input) return std::unexpected(MediaError(MediaError::Kind::readFailed, "out of memory"));
  input->pb = io.get();
  input->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVFormatContext* raw = input.release();
  if (const int rc = avformat_open_input(&raw, nullptr, nullptr, nullptr); rc < 0) {
    return std::unexpected(ffmpeg::error(MediaError::Kind::readFailed, "could not read the audio", rc));
  }
  input.reset(raw);
  auto result = decodeOpened(input.get(), "the audio", format, sink);
  input.reset();
  return result;
}

}  // namespace vx
