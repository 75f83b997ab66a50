#include "platform/media/ffmpeg/FFmpegAudioEncoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace vx::ffmpeg {

namespace {
// Differences between a buffer's time and the end of the audio so far below this are clock jitter,
// not holes or overlaps: 10 ms.
constexpr std::int64_t kJitterDivisor = 100;
}  // namespace

std::expected<std::unique_ptr<FFmpegAudioEncoder>, MediaError> FFmpegAudioEncoder::open(
    const AudioSettings& settings, bool globalHeader) {
  quietLogging();
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec) return std::unexpected(MediaError(MediaError::Kind::encoderUnavailable, "no AAC encoder"));
  if (settings.sampleRate <= 0 || settings.channels <= 0 || settings.channels > 8) {
    return std::unexpected(MediaError(MediaError::Kind::encoderFailed, "unusable audio format"));
  }
  auto encoder = std::unique_ptr<FFmpegAudioEncoder>(new FFmpegAudioEncoder());
  encoder->context_.reset(avcodec_alloc_context3(codec));
  AVCodecContext& c = *encoder->context_;
  c.sample_fmt = AV_SAMPLE_FMT_FLTP;
  c.sample_rate = settings.sampleRate;
  av_channel_layout_default(&c.ch_layout, settings.channels);
  c.bit_rate = settings.bitRate;
  c.time_base = {1, settings.sampleRate};
  if (globalHeader) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (const int rc = avcodec_open2(&c, codec, nullptr); rc < 0) {
    return std::unexpected(error(MediaError::Kind::encoderFailed, "the AAC encoder did not open", rc));
  }
  encoder->fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, settings.channels, c.frame_size * 4));
  encoder->frame_.reset(av_frame_alloc());
  encoder->packet_.reset(av_packet_alloc());
  AVFrame& f = *encoder->frame_;
  f.format = AV_SAMPLE_FMT_FLTP;
  f.sample_rate = c.sample_rate;
  f.nb_samples = c.frame_size;
  av_channel_layout_copy(&f.ch_layout, &c.ch_layout);
  if (!encoder->fifo_ || av_frame_get_buffer(&f, 0) < 0) {
    return std::unexpected(MediaError(MediaError::Kind::encoderFailed, "out of memory"));
  }
  return encoder;
}

std::expected<void, MediaError> FFmpegAudioEncoder::place(std::int64_t at, std::int64_t frames) {
  skip_ = 0;
  if (!fifoStart_) {
    fifoStart_ = at;
    return {};
  }
  const std::int64_t end = *fifoStart_ + av_audio_fifo_size(fifo_.get());
  const std::int64_t jitter = context_->sample_rate / kJitterDivisor;
  if (at > end + jitter) {
    return writeSilence(at - end);  // a hole up to where this buffer begins
  } else if (at < end - jitter) {
    skip_ = std::min(end - at, frames);
  }
  return {};
}

std::expected<void, MediaError> FFmpegAudioEncoder::writeSilence(std::int64_t frames) {
  const int channels = context_->ch_layout.nb_channels;
  std::vector<float> zeros(static_cast<std::size_t>(std::clamp<std::int64_t>(frames, 1, 1 << 16)));
  std::vector<void*> planes(static_cast<std::size_t>(channels), zeros.data());
  for (std::int64_t left = frames; left > 0;) {
    const int n = static_cast<int>(std::min<std::int64_t>(left, static_cast<std::int64_t>(zeros.size())));
    if (av_audio_fifo_write(fifo_.get(), planes.data(), n) < n) {
      return std::unexpected(MediaError(MediaError::Kind::encoderFailed, "out of memory"));
    }
    left -= n;
  }
  return {};
}

std::expected<void, MediaError> FFmpegAudioEncoder::append(const AudioBuffer& buffer, std::int64_t at,
                                                           const PacketSink& sink) {
  const std::size_t frames = buffer.frameCount();
  if (frames == 0 || buffer.sampleRate <= 0 || buffer.channels <= 0) return {};
  if (!resampler_ || resamplerRate_ != buffer.sampleRate || resamplerChannels_ != buffer.channels) {
    AVChannelLayout in{};
    av_channel_layout_default(&in, buffer.channels);
    SwrContext* raw = nullptr;
    const int rc = swr_alloc_set_opts2(&raw, &context_->ch_layout, AV_SAMPLE_FMT_FLTP, context_->sample_rate,
                                       &in, AV_SAMPLE_FMT_FLT, buffer.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&in);
    resampler_.reset(raw);
    if (rc < 0 || swr_init(raw) < 0) {
      resampler_.reset();
      return std::unexpected(MediaError(MediaError::Kind::encoderFailed, "no audio converter"));
    }
    resamplerRate_ = buffer.sampleRate;
    resamplerChannels_ = buffer.channels;
  }
  const int channels = context_->ch_layout.nb_channels;
  const int capacity = swr_get_out_samples(resampler_.get(), static_cast<int>(frames));
  std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels),
                                         std::vector<float>(static_cast<std::size_t>(std::max(capacity, 0))));
  std::vector<std::uint8_t*> out;
  for (auto& plane : planes) out.push_back(reinterpret_cast<std::uint8_t*>(plane.data()));
  const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(buffer.samples.data())};
  const int converted = swr_convert(resampler_.get(), out.data(), capacity, in, static_cast<int>(frames));
  if (converted < 0)
    return std::unexpected(error(MediaError::Kind::encoderFailed, "audio conversion failed", converted));

  if (auto placed = place(at, converted); !placed) return placed;
  const int skip = static_cast<int>(skip_);
  if (converted > skip) {
    std::vector<void*> from;
    for (auto& plane : planes) from.push_back(plane.data() + skip);
    if (av_audio_fifo_write(fifo_.get(), from.data(), converted - skip) < converted - skip) {
      return std::unexpected(MediaError(MediaError::Kind::encoderFailed, "out of memory"));
    }
  }
  return encodeFull(sink);
}

std::expected<void, MediaError> FFmpegAudioEncoder::appendSilence(std::int64_t at, std::int64_t frames,
                                                                  const PacketSink& sink) {
  if (frames <= 0) return {};
  if (!fifoStart_) fifoStart_ = at;
  if (auto written = writeSilence(frames); !written) return written;
  return encodeFull(sink);
}

std::expected<void, MediaError> FFmpegAudioEncoder::encodeFull(const PacketSink& sink) {
  while (av_audio_fifo_size(fifo_.get()) >= context_->frame_size) {
    if (auto sent = encodeFrame(context_->frame_size, sink); !sent) return sent;
  }
  return {};
}

std::expected<void, MediaError> FFmpegAudioEncoder::encodeFrame(int frames, const PacketSink& sink) {
  if (const int rc = av_frame_make_writable(frame_.get()); rc < 0) {
    return std::unexpected(error(MediaError::Kind::encoderFailed, "no frame memory", rc));
  }
  frame_->nb_samples = frames;
  if (av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame_->data), frames) < frames) {
    return std::unexpected(MediaError(MediaError::Kind::encoderFailed, "audio queue underrun"));
  }
  frame_->pts = *fifoStart_;
  *fifoStart_ += frames;
  return send(frame_.get(), sink);
}

std::expected<void, MediaError> FFmpegAudioEncoder::flush(const PacketSink& sink) {
  if (const int left = av_audio_fifo_size(fifo_.get()); left > 0) {
    // The AAC encoder takes a short last frame.
    if (auto sent = encodeFrame(left, sink); !sent) return sent;
  }
  return send(nullptr, sink);
}

std::expected<void, MediaError> FFmpegAudioEncoder::send(AVFrame* frame, const PacketSink& sink) {
  return encodeAndDrain(*context_, frame, *packet_, sink, "audio");
}

}  // namespace vx::ffmpeg
