// AAC in an MPEG-4 audio file: FFmpeg's "ipod" muxer (the ".m4a" flavour of MP4) fed by the
// shared AAC encoder.
#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/media/ffmpeg/FFmpegModule.h"
#include "platform/media/AudioFileWriter.h"
#include "platform/media/ffmpeg/FFmpegAudioEncoder.h"
#include "platform/media/ffmpeg/FFmpegSupport.h"

namespace vx {

namespace {

class FFmpegAudioFileWriter final : public AudioFileWriter {
 public:
  static std::expected<std::unique_ptr<AudioFileWriter>, MediaError> create(const std::filesystem::path& path,
                                                                            const AudioSettings& settings) {
    ffmpeg::quietLogging();
    auto writer = std::unique_ptr<FFmpegAudioFileWriter>(new FFmpegAudioFileWriter());
    writer->path_ = path;
    writer->channels_ = settings.channels;
    const std::string name = path.filename().string();
    AVFormatContext* raw = nullptr;
    if (const int rc = avformat_alloc_output_context2(&raw, nullptr, "ipod", path.c_str()); rc < 0) {
      return std::unexpected(
          ffmpeg::error(MediaError::Kind::writeFailed, fmt::format("{} was not created", name), rc));
    }
    writer->output_.reset(raw);
    auto encoder = ffmpeg::FFmpegAudioEncoder::open(settings, (raw->oformat->flags & AVFMT_GLOBALHEADER) != 0);
    if (!encoder) return std::unexpected(encoder.error());
    writer->encoder_ = std::move(*encoder);
    AVStream* stream = avformat_new_stream(raw, nullptr);
    if (!stream) return std::unexpected(MediaError(MediaError::Kind::writeFailed, "out of memory"));
    if (const int rc = avcodec_parameters_from_context(stream->codecpar, &writer->encoder_->context());
        rc < 0) {
      return std::unexpected(
          ffmpeg::error(MediaError::Kind::writeFailed, "the audio track was not described", rc));
    }
    stream->time_base = {1, settings.sampleRate};
    writer->stream_ = stream;
    if (const int rc = avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE); rc < 0) {
      return std::unexpected(
          ffmpeg::error(MediaError::Kind::fileFailed, fmt::format("{} was not created", name), rc));
    }
    if (const int rc = avformat_write_header(raw, nullptr); rc < 0) {
      return std::unexpected(
          ffmpeg::error(MediaError::Kind::writeFailed, fmt::format("{} was not written", name), rc));
    }
    writer->sink_ = [w = writer.get()](AVPacket& packet) { return w->writePacket(packet); };
    return writer;
  }

  std::expected<void, MediaError> append(const PlanarAudio& planar) override {
    if (finished_) return std::unexpected(MediaError(MediaError::Kind::invalidState, "the file is already finished"));
    if (static_cast<int>(planar.size()) != channels_) {
      return std::unexpected(MediaError(MediaError::Kind::invalidState, "wrong channel count"));
    }
    const std::size_t frames = planar[0].size();
    if (frames == 0) return {};
    buffer_.sampleRate = encoder_->sampleRate();
    buffer_.channels = channels_;
    buffer_.samples.resize(frames * static_cast<std::size_t>(channels_));
    for (std::size_t i = 0; i < frames; ++i) {
      for (int c = 0; c < channels_; ++c) buffer_.samples[i * channels_ + c] = planar[c][i];
    }
    auto appended = encoder_->append(buffer_, written_, sink_);
    written_ += static_cast<std::int64_t>(frames);
    return appended;
  }

  std::expected<void, MediaError> finish() override {
    if (finished_) return {};
    finished_ = true;
    if (auto flushed = encoder_->flush(sink_); !flushed) return flushed;
    if (const int rc = av_write_trailer(output_.get()); rc < 0) {
      return std::unexpected(
          ffmpeg::error(MediaError::Kind::writeFailed, "the audio file was not finished", rc));
    }
    if (const int rc = avio_closep(&output_->pb); rc < 0) {
      return std::unexpected(
          ffmpeg::error(MediaError::Kind::writeFailed, "the audio file was not closed", rc));
    }
    // On disk before anyone renames it into place.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
      if (fd >= 0) ::close(fd);
      return std::unexpected(
          MediaError(MediaError::Kind::writeFailed, "the audio file did not reach the disk"));
    }
    ::close(fd);
    return {};
  }

 private:
  FFmpegAudioFileWriter() = default;

  std::expected<void, MediaError> writePacket(AVPacket& packet) {
    av_packet_rescale_ts(&packet, encoder_->context().time_base, stream_->time_base);
    packet.stream_index = stream_->index;
    if (const int rc = av_interleaved_write_frame(output_.get(), &packet); rc < 0) {
      return std::unexpected(
          ffmpeg::error(MediaError::Kind::writeFailed, "the audio file was not written", rc));
    }
    return {};
  }

  std::filesystem::path path_;
  int channels_ = 0;
  ffmpeg::OutputPtr output_;
  std::unique_ptr<ffmpeg::FFmpegAudioEncoder> encoder_;
  AVStream* stream_ = nullptr;
  ffmpeg::PacketSink sink_;
  AudioBuffer buffer_;
  std::int64_t written_ = 0;
  bool finished_ = false;
};

}  // namespace

std::expected<std::unique_ptr<AudioFileWriter>, MediaError> ffmpeg::createAudioFileWriter(
    const std::filesystem::path& path, const AudioSettings& settings) {
  return FFmpegAudioFileWriter::create(path, settings);
}

}  // namespace vx
