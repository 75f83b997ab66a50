// Decoding of an audio track with libavcodec, converted to planar floats with libswresample.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include "platform/media/ffmpeg/FFmpegModule.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/ffmpeg/FFmpegSupport.h"

namespace vx {

namespace {

// Files from a package are opened through the file protocol only, by the demuxers of the audio
// and movie containers the application records, imports or makes, and of the sound the speech
// service sends.
constexpr const char* kProtocols = "file";
constexpr const char* kDemuxers = "mov,mp4,m4a,3gp,3g2,mj2,caf,wav,w64,aiff,mp3,flac,ogg,matroska,webm,aac";

// Encoded bytes in memory, handed to the demuxer through FFmpeg's own I/O callbacks.
class MemorySource {
 public:
  static std::unique_ptr<MemorySource> make(std::string bytes) {
    constexpr int kBufferSize = 32 * 1024;
    auto source = std::unique_ptr<MemorySource>(new MemorySource(std::move(bytes)));
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
    if (!buffer) return nullptr;
    source->io_ = avio_alloc_context(buffer, kBufferSize, 0, source.get(), read, nullptr, seek);
    if (!source->io_) {
      av_free(buffer);
      return nullptr;
    }
    return source;
  }
  ~MemorySource() {
    if (!io_) return;
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  MemorySource(const MemorySource&) = delete;
  MemorySource& operator=(const MemorySource&) = delete;

  AVIOContext* io() const { return io_; }

 private:
  explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}

  static int read(void* opaque, std::uint8_t* buffer, int size) {
    auto* source = static_cast<MemorySource*>(opaque);
    const std::size_t left = source->bytes_.size() - source->position_;
    if (left == 0) return AVERROR_EOF;
    const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(size));
    std::memcpy(buffer, source->bytes_.data() + source->position_, n);
    source->position_ += n;
    return static_cast<int>(n);
  }

  static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
    auto* source = static_cast<MemorySource*>(opaque);
    const auto size = static_cast<std::int64_t>(source->bytes_.size());
    if (whence == AVSEEK_SIZE) return size;
    std::int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET:
        base = 0;
        break;
      case SEEK_CUR:
        base = static_cast<std::int64_t>(source->position_);
        break;
      case SEEK_END:
        base = size;
        break;
      default:
        return -1;
    }
    const std::int64_t target = base + offset;
    if (target < 0 || target > size) return -1;
    source->position_ = static_cast<std::size_t>(target);
    return target;
  }

  std::string bytes_;
  std::size_t position_ = 0;
  AVIOContext* io_ = nullptr;
};

std::expected<ffmpeg::InputPtr, MediaError> openMemoryInput(AVIOContext* io) {
  ffmpeg::quietLogging();
  ffmpeg::InputPtr input(avformat_alloc_context());
  if (!input) return std::unexpected(MediaError(MediaError::Kind::readFailed, "out of memory"));
  input->format_whitelist = av_strdup(kDemuxers);
  input->protocol_whitelist = av_strdup(kProtocols);
  input->pb = io;
  input->flags |= AVFMT_FLAG_CUSTOM_IO;
  // avformat_open_input frees the context itself when it fails.
  AVFormatContext* raw = input.release();
  if (const int rc = avformat_open_input(&raw, nullptr, nullptr, nullptr); rc < 0) {
    return std::unexpected(ffmpeg::error(MediaError::Kind::readFailed, "the audio was not read", rc));
  }
  return ffmpeg::InputPtr(raw);
}

// Containers without a full header (raw MPEG or AAC audio) describe their track only once packets
// are probed; a movie whose header lists no audio track is not probed, which would decode video.
bool mayDescribeAudioOnceProbed(const AVFormatContext& input) {
  if (input.nb_streams == 0 || (input.ctx_flags & AVFMTCTX_NOHEADER)) return true;
  for (unsigned i = 0; i < input.nb_streams; ++i) {
    if (input.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) return true;
  }
  return false;
}

class FFmpegAudioFileReader final : public AudioFileReader {
 public:
  static std::expected<std::unique_ptr<AudioFileReader>, MediaError> open(const std::filesystem::path& path,
                                                                          AudioReadFormat output) {
    auto input = ffmpeg::openLocalInput(path, kDemuxers, ffmpeg::UnrecognisedFile::couldNotOpen);
    if (!input) return std::unexpected(input.error());
    auto reader = std::unique_ptr<FFmpegAudioFileReader>(new FFmpegAudioFileReader());
    reader->name_ = path.filename().string();
    reader->input_ = std::move(*input);
    return start(std::move(reader), output);
  }

  static std::expected<std::unique_ptr<AudioFileReader>, MediaError> openBytes(std::string bytes,
                                                                               AudioReadFormat output) {
    auto source = MemorySource::make(std::move(bytes));
    if (!source) return std::unexpected(MediaError(MediaError::Kind::readFailed, "out of memory"));
    auto input = openMemoryInput(source->io());
    if (!input) return std::unexpected(input.error());
    auto reader = std::unique_ptr<FFmpegAudioFileReader>(new FFmpegAudioFileReader());
    reader->name_ = "the audio";
    reader->memory_ = std::move(source);
    reader->input_ = std::move(*input);
    return start(std::move(reader), output);
  }

  const AudioFileInfo& info() const override { return info_; }
  int sampleRate() const override { return rate_; }
  int channels() const override { return channels_; }

  std::expected<void, MediaError> seek(double seconds) override {
    if (!(seconds > 0)) seconds = 0;
    const std::int64_t target = origin_ + av_rescale_q(static_cast<std::int64_t>(seconds * AV_TIME_BASE),
                                                       AV_TIME_BASE_Q, stream_->time_base);
    if (const int rc = av_seek_frame(input_.get(), stream_->index, target, AVSEEK_FLAG_BACKWARD); rc < 0) {
      return std::unexpected(
          ffmpeg::error(MediaError::Kind::readFailed, fmt::format("seeking in {} failed", name_), rc));
    }
    avcodec_flush_buffers(decoder_.get());
    resampler_.reset();
    for (auto& channel : pending_) channel.clear();
    pendingStart_ = 0;
    ended_ = false;
    drained_ = false;
    skipTo_ = std::llround(seconds * rate_);
    return {};
  }

  std::expected<std::int64_t, MediaError> read(PlanarAudio& planar, std::int64_t frames) override {
    planar.assign(static_cast<std::size_t>(channels_), {});
    if (frames <= 0) return 0;
    while (available() < frames && !drained_) {
      if (auto more = decodeMore(); !more) return std::unexpected(more.error());
    }
    const std::int64_t n = std::min(frames, available());
    for (std::size_t c = 0; c < pending_.size(); ++c) {
      const auto first = pending_[c].begin() + static_cast<std::ptrdiff_t>(pendingStart_);
      planar[c].assign(first, first + n);
    }
    pendingStart_ += n;
    // Keeps the pending store from growing: the consumed front goes once it is most of it.
    if (pendingStart_ > 0 && pendingStart_ * 2 >= static_cast<std::int64_t>(pending_[0].size())) {
      for (auto& channel : pending_) channel.erase(channel.begin(), channel.begin() + pendingStart_);
      pendingStart_ = 0;
    }
    return n;
  }

 private:
  FFmpegAudioFileReader() = default;

  // Finds the opened input's first audio track and sets up its decoder.
  static std::expected<std::unique_ptr<AudioFileReader>, MediaError> start(
      std::unique_ptr<FFmpegAudioFileReader> reader, AudioReadFormat output) {
    AVFormatContext& input = *reader->input_;
    // Only audio tracks whose rate and channel count are known are found.
    int index = av_find_best_stream(&input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0 && mayDescribeAudioOnceProbed(input)) {
      avformat_find_stream_info(&input, nullptr);
      index = av_find_best_stream(&input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    }
    if (index < 0) {
      return std::unexpected(
          MediaError(MediaError::Kind::noTrack, fmt::format("{} has no audio track", reader->name_)));
    }
    reader->stream_ = input.streams[index];
    const AVCodecParameters& parameters = *reader->stream_->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    if (!codec) {
      return std::unexpected(MediaError(MediaError::Kind::readFailed,
                                        fmt::format("no decoder for the audio of {}", reader->name_)));
    }
    reader->decoder_.reset(avcodec_alloc_context3(codec));
    if (!reader->decoder_)
      return reader->fail(MediaError::Kind::readFailed, "out of memory for {}", AVERROR(ENOMEM));
    if (const int rc = avcodec_parameters_to_context(reader->decoder_.get(), &parameters); rc < 0) {
      return reader->fail(MediaError::Kind::readFailed, "the audio format of {} is unreadable", rc);
    }
    reader->decoder_->pkt_timebase = reader->stream_->time_base;
    // Priming samples before zero are dropped (by the decoder where the demuxer marks them, else as
    // they are converted); a track that begins late (system audio in a recording's movie) is read
    // from its own first sample, as reading from the start does.
    if (reader->stream_->start_time != AV_NOPTS_VALUE && reader->stream_->start_time > 0)
      reader->origin_ = reader->stream_->start_time;
    if (const int rc = avcodec_open2(reader->decoder_.get(), codec, nullptr); rc < 0) {
      return reader->fail(MediaError::Kind::readFailed, "{} did not decode", rc);
    }
    AudioFileInfo& info = reader->info_;
    info.sampleRate = reader->decoder_->sample_rate;
    info.channels = reader->decoder_->ch_layout.nb_channels;
    if (info.sampleRate <= 0 || info.channels <= 0) {
      return std::unexpected(
          MediaError(MediaError::Kind::readFailed, fmt::format("{} has an unusable audio format", reader->name_)));
    }
    if (reader->stream_->duration != AV_NOPTS_VALUE && reader->stream_->duration > 0) {
      info.duration = static_cast<double>(reader->stream_->duration) * av_q2d(reader->stream_->time_base);
    } else if (input.duration != AV_NOPTS_VALUE && input.duration > 0) {
      info.duration = static_cast<double>(input.duration) / AV_TIME_BASE;
    }
    reader->rate_ = output.sampleRate > 0 ? output.sampleRate : info.sampleRate;
    reader->channels_ = output.channels > 0 ? output.channels : info.channels;
    if (reader->channels_ > 16) {
      return std::unexpected(MediaError(MediaError::Kind::readFailed, "too many audio channels asked for"));
    }
    reader->packet_.reset(av_packet_alloc());
    reader->frame_.reset(av_frame_alloc());
    reader->pending_.assign(static_cast<std::size_t>(reader->channels_), {});
    return reader;
  }

  std::unexpected<MediaError> fail(MediaError::Kind kind, std::string_view what, int rc) const {
    return std::unexpected(ffmpeg::error(kind, fmt::format(fmt::runtime(what), name_), rc));
  }

  std::int64_t available() const {
    return static_cast<std::int64_t>(pending_[0].size()) - pendingStart_;
  }

  // Decodes one packet's worth (or drains the decoder at the end) into the pending store.
  std::expected<void, MediaError> decodeMore() {
    if (!ended_) {
      const int rc = av_read_frame(input_.get(), packet_.get());
      if (rc == AVERROR_EOF) {
        ended_ = true;
        avcodec_send_packet(decoder_.get(), nullptr);
      } else if (rc < 0) {
        return std::unexpected(fail(MediaError::Kind::readFailed, "{} was not read", rc).error());
      } else {
        const bool ours = packet_->stream_index == stream_->index;
        const int sent = ours ? avcodec_send_packet(decoder_.get(), packet_.get()) : 0;
        av_packet_unref(packet_.get());
        // A damaged packet is skipped, as players do; the decoder goes on with the next.
        if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) {
          return std::unexpected(fail(MediaError::Kind::readFailed, "{} did not decode", sent).error());
        }
      }
    }
    for (;;) {
      const int rc = avcodec_receive_frame(decoder_.get(), frame_.get());
      if (rc == AVERROR(EAGAIN)) return {};
      if (rc == AVERROR_EOF) return flushResampler();
      if (rc == AVERROR_INVALIDDATA) continue;
      if (rc < 0) return std::unexpected(fail(MediaError::Kind::readFailed, "{} did not decode", rc).error());
      auto converted = convert(frame_.get());
      av_frame_unref(frame_.get());
      if (!converted) return converted;
    }
  }

  std::expected<void, MediaError> ensureResampler(const AVFrame& frame) {
    if (resampler_) return {};
    AVChannelLayout out{};
    av_channel_layout_default(&out, channels_);
    SwrContext* raw = nullptr;
    const int rc = swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_FLTP, rate_, const_cast<AVChannelLayout*>(&frame.ch_layout),
                                       static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out);
    resampler_.reset(raw);
    if (rc < 0 || swr_init(raw) < 0) {
      resampler_.reset();
      return std::unexpected(MediaError(MediaError::Kind::readFailed, fmt::format("no audio converter for {}", name_)));
    }
    // Where the first converted sample sits on the delivered clock, for a seek's exact start.
    const std::int64_t pts = frame.best_effort_timestamp;
    position_ = pts == AV_NOPTS_VALUE
                    ? 0
                    : std::llround(static_cast<double>(pts - origin_) * av_q2d(stream_->time_base) * rate_);
    return {};
  }

  std::expected<void, MediaError> convert(const AVFrame* frame) {
    if (frame && !resampler_) {
      if (auto made = ensureResampler(*frame); !made) return made;
    }
    if (!resampler_) return {};
    const int inFrames = frame ? frame->nb_samples : 0;
    const int capacity = swr_get_out_samples(resampler_.get(), inFrames);
    if (capacity <= 0) return {};
    scratch_.resize(static_cast<std::size_t>(channels_));
    std::vector<std::uint8_t*> out;
    for (auto& channel : scratch_) {
      channel.resize(static_cast<std::size_t>(capacity));
      out.push_back(reinterpret_cast<std::uint8_t*>(channel.data()));
    }
    const int got =
        swr_convert(resampler_.get(), out.data(), capacity,
                    frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr, inFrames);
    if (got < 0)
      return std::unexpected(
          fail(MediaError::Kind::readFailed, "the audio of {} was not converted", got).error());
    // Samples before a seek's target are dropped, and so are those before zero: the encoder's
    // priming, which a fragmented file's demuxer leaves to its reader.
    const std::int64_t target = std::max<std::int64_t>(skipTo_.value_or(0), 0);
    const std::int64_t drop = std::clamp<std::int64_t>(target - position_, 0, got);
    position_ += got;
    for (std::size_t c = 0; c < scratch_.size(); ++c) {
      pending_[c].insert(pending_[c].end(), scratch_[c].begin() + drop, scratch_[c].begin() + got);
    }
    return {};
  }

  std::expected<void, MediaError> flushResampler() {
    drained_ = true;
    return convert(nullptr);
  }

  std::string name_;
  // Declared before the input, which reads from it until it is closed.
  std::unique_ptr<MemorySource> memory_;
  ffmpeg::InputPtr input_;
  AVStream* stream_ = nullptr;
  ffmpeg::CodecContextPtr decoder_;
  ffmpeg::SwrPtr resampler_;
  ffmpeg::PacketPtr packet_;
  ffmpeg::FramePtr frame_;
  AudioFileInfo info_;
  int rate_ = 0;
  int channels_ = 0;
  PlanarAudio pending_;
  std::int64_t pendingStart_ = 0;
  PlanarAudio scratch_;
  // The track's first sample, in its ticks: seeks count from it.
  std::int64_t origin_ = 0;
  // Delivered-clock frame of the next converted sample, and the first one a seek wants.
  std::int64_t position_ = 0;
  std::optional<std::int64_t> skipTo_;
  bool ended_ = false;
  bool drained_ = false;
};

}  // namespace

std::expected<std::unique_ptr<AudioFileReader>, MediaError> ffmpeg::openAudioFileReader(
    const std::filesystem::path& path, AudioReadFormat output) {
  return FFmpegAudioFileReader::open(path, output);
}

std::expected<std::unique_ptr<AudioFileReader>, MediaError> ffmpeg::openAudioBytesReader(std::string bytes,
                                                                                        AudioReadFormat output) {
  return FFmpegAudioFileReader::openBytes(std::move(bytes), output);
}

}  // namespace vx
