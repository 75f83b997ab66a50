// The movie writer over libavformat's MOV and MP4 muxers. Samples are encoded and written on the
// writer's own thread, so an append only hands over a shared picture; an input whose queue is full is
// not ready. The first failure of an encoder or of the file stops the writer, wakes every producer
// that waits for an input, and is kept as its error.
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>

#include "platform/media/ffmpeg/FFmpegModule.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/ffmpeg/FFmpegAudioEncoder.h"
#include "platform/media/ffmpeg/FFmpegSupport.h"
#include "platform/media/ffmpeg/FFmpegVideoEncoder.h"
#include "platform/media/ffmpeg/SyncedFileOutput.h"

namespace vx::ffmpeg {

namespace {

// Samples waiting for the writer's thread before an input stops being ready: a few frames of slack
// for an encoder that falls behind for a moment, without letting memory grow without end.
constexpr int kMaxQueuedVideo = 8;
constexpr int kMaxQueuedAudio = 64;

// A movie written in fragments is one that records as things happen. Such a frame that has waited
// this long for the encoder is left out: an encoder that falls behind (a busy machine) then skips
// pictures rather than holding seconds of them that an interruption would lose.
constexpr std::chrono::milliseconds kMostVideoWait{1000};

using Status = MovieWriter::Status;

class Core : public std::enable_shared_from_this<Core> {
 public:
  Core(std::filesystem::path path, MovieFileOptions options) : path_(std::move(path)), options_(options) {}

  const std::filesystem::path& path() const { return path_; }

  Status status() const {
    std::lock_guard lock(mutex_);
    return status_;
  }

  std::optional<MediaError> lastError() const {
    std::lock_guard lock(mutex_);
    return error_;
  }

  bool hasAudioInput() const {
    std::lock_guard lock(mutex_);
    return audioSettings_.has_value();
  }

  std::expected<void, MediaError> addVideoInput(const VideoSettings& settings) {
    std::lock_guard lock(mutex_);
    if (status_ != Status::unknown || videoSettings_) {
      return std::unexpected(MediaError(MediaError::Kind::invalidState, "video input rejected"));
    }
    // The MPEG-4 file format has no sample description for ProRes.
    if (options_.type == MovieFileType::mpeg4 && settings.codec == VideoCodec::proRes422) {
      return std::unexpected(MediaError(MediaError::Kind::encoderUnavailable, "video input rejected"));
    }
    videoSettings_ = settings;
    return {};
  }

  std::expected<void, MediaError> addAudioInput(const AudioSettings& settings) {
    std::lock_guard lock(mutex_);
    if (status_ != Status::unknown || audioSettings_) {
      return std::unexpected(MediaError(MediaError::Kind::invalidState, "audio input rejected"));
    }
    audioSettings_ = settings;
    return {};
  }

  std::expected<void, MediaError> startWriting() {
    std::lock_guard lock(mutex_);
    if (status_ != Status::unknown) {
      return std::unexpected(MediaError(MediaError::Kind::invalidState, "the movie was started already"));
    }
    auto opened = open();
    status_ = opened ? Status::writing : Status::failed;
    if (!opened) {
      error_ = opened.error();
      output_.reset();
    }
    return opened;
  }

  void startSession(MediaTime start) {
    std::lock_guard lock(mutex_);
    if (start.isValid()) session_ = start;
  }

  bool isReadyForVideo() const {
    std::lock_guard lock(mutex_);
    return acceptsSamples() && video_ && queuedVideo_ < kMaxQueuedVideo;
  }

  bool isReadyForAudio() const {
    std::lock_guard lock(mutex_);
    return acceptsSamples() && audio_ && queuedAudio_ < kMaxQueuedAudio;
  }

  bool waitUntilReadyForVideo(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return readyChanged_.wait_for(lock, timeout, [&] {
      return !acceptsSamples() || !video_ || queuedVideo_ < kMaxQueuedVideo;
    }) && acceptsSamples() && video_ && queuedVideo_ < kMaxQueuedVideo;
  }

  std::optional<PlanarPicture::Format> planarVideoFormat() const {
    std::lock_guard lock(mutex_);
    if (status_ != Status::writing || !video_) return std::nullopt;
    return video_->planarFormat();
  }

  std::optional<VideoEncoderChoice> videoEncoder() const {
    std::lock_guard lock(mutex_);
    if (!video_) return std::nullopt;
    return video_->choice();
  }

  std::int64_t lateVideoFrames() const { return lateVideo_; }
  std::int64_t videoFramesOnDisk() const { return videoOnDisk_; }

  bool waitUntilReadyForAudio(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return readyChanged_.wait_for(lock, timeout, [&] {
      return !acceptsSamples() || !audio_ || queuedAudio_ < kMaxQueuedAudio;
    }) && acceptsSamples() && audio_ && queuedAudio_ < kMaxQueuedAudio;
  }

  bool appendVideo(const VideoSample& sample) {
    std::lock_guard lock(mutex_);
    if (!acceptsSamples() || !video_ || queuedVideo_ >= kMaxQueuedVideo || (!sample.image && !sample.planar) ||
        !sample.presentationTime.isValid()) {
      return false;
    }
    const std::int64_t pts = ticksBetween(*session_, sample.presentationTime, FFmpegVideoEncoder::kTimeScale);
    if (pts < 0) return false;
    ++queuedVideo_;
    queue_.async([self = shared_from_this(), image = sample.image, planar = sample.planar, pts,
                  queuedAt = std::chrono::steady_clock::now()] {
      if (self->options_.fragmentSeconds > 0 &&
          std::chrono::steady_clock::now() - queuedAt > kMostVideoWait) {
        ++self->lateVideo_;
      } else {
        self->encodeVideo(image, planar, pts);
      }
      self->taken(self->queuedVideo_);
    });
    return true;
  }

  bool appendAudio(const AudioSample& sample) {
    std::lock_guard lock(mutex_);
    if (!acceptsSamples() || !audio_ || queuedAudio_ >= kMaxQueuedAudio || !sample.audio ||
        !sample.presentationTime.isValid()) {
      return false;
    }
    const std::int64_t at = ticksBetween(*session_, sample.presentationTime, audio_->sampleRate());
    ++queuedAudio_;
    queue_.async([self = shared_from_this(), audio = sample.audio, at] {
      self->encodeAudio(*audio, at);
      self->taken(self->queuedAudio_);
    });
    return true;
  }

  void finishWriting(MediaTime end, std::function<void(Status)> done) {
    std::lock_guard lock(mutex_);
    if (status_ != Status::writing || finishing_) {
      queue_.async([status = status_, done = std::move(done)] {
        if (done) done(status);
      });
      return;
    }
    finishing_ = true;
    readyChanged_.notify_all();
    const MediaTime origin = session_.value_or(MediaTime::make(0, 1));
    const MediaTime last = end.isValid() ? end : origin;
    const std::int64_t videoEnd = ticksBetween(origin, last, FFmpegVideoEncoder::kTimeScale);
    const std::int64_t audioEnd = audio_ ? ticksBetween(origin, last, audio_->sampleRate()) : 0;
    queue_.async([self = shared_from_this(), videoEnd, audioEnd, done = std::move(done)] {
      const Status final = self->close(videoEnd, audioEnd);
      if (done) done(final);
    });
  }

  void cancelWriting() {
    std::lock_guard lock(mutex_);
    if (status_ == Status::completed || status_ == Status::cancelled) return;
    if (status_ == Status::writing && finishing_) return;  // closing already; the file will be whole
    status_ = Status::cancelled;
    readyChanged_.notify_all();
    queue_.async([self = shared_from_this()] { self->output_.reset(); });
  }

 private:
  bool acceptsSamples() const { return status_ == Status::writing && !finishing_ && session_.has_value(); }

  // A queued sample is done with: its input has room again.
  void taken(std::atomic<int>& queued) {
    std::lock_guard lock(mutex_);
    --queued;
    readyChanged_.notify_all();
  }

  // Under mutex_, before the writer's thread has work.
  std::expected<void, MediaError> open() {
    if (!videoSettings_ && !audioSettings_) {
      return std::unexpected(MediaError(MediaError::Kind::invalidState, "the movie has no inputs"));
    }
    quietLogging();
    AVFormatContext* raw = nullptr;
    const bool mpeg4 = options_.type == MovieFileType::mpeg4;
    if (const int rc = avformat_alloc_output_context2(&raw, nullptr, mpeg4 ? "mp4" : "mov", path_.c_str()); rc < 0) {
      return std::unexpected(error(MediaError::Kind::writeFailed, mpeg4 ? "no MPEG-4 muxer" : "no QuickTime muxer", rc));
    }
    output_.reset(raw);
    if (videoSettings_) {
      auto encoder = FFmpegVideoEncoder::open(*videoSettings_, true);
      if (!encoder) return std::unexpected(encoder.error());
      video_ = std::move(*encoder);
      videoStream_ = addStream(video_->context());
      if (!videoStream_) return std::unexpected(MediaError(MediaError::Kind::writeFailed, "no video track"));
      // "hvc1": parameter sets only in the sample description, the form QuickTime players expect.
      if (videoSettings_->codec == VideoCodec::hevc)
        videoStream_->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
      // "apcn": ProRes 422 itself, neither LT nor HQ.
      if (videoSettings_->codec == VideoCodec::proRes422)
        videoStream_->codecpar->codec_tag = MKTAG('a', 'p', 'c', 'n');
    }
    if (audioSettings_) {
      auto encoder = FFmpegAudioEncoder::open(*audioSettings_, true);
      if (!encoder) return std::unexpected(encoder.error());
      audio_ = std::move(*encoder);
      audioStream_ = addStream(audio_->context());
      if (!audioStream_) return std::unexpected(MediaError(MediaError::Kind::writeFailed, "no audio track"));
    }
    if (options_.fragmentSeconds > 0) {
      // Our own descriptor, so that each fragment is put on the disk as it is written.
      auto file = SyncedFileOutput::create(path_);
      if (!file) {
        return std::unexpected(MediaError(
            file.error().kind(),
            fmt::format("{} was not created ({})", path_.filename().string(), file.error().message())));
      }
      file_ = std::move(*file);
      output_->pb = file_->io();
      output_->flags |= AVFMT_FLAG_CUSTOM_IO;
    } else if (const int rc = avio_open(&output_->pb, path_.c_str(), AVIO_FLAG_WRITE); rc < 0) {
      return std::unexpected(error(MediaError::Kind::fileFailed,
                                   fmt::format("{} was not created", path_.filename().string()), rc));
    }
    AVDictionary* muxerOptions = nullptr;
    if (options_.optimizeForNetworkUse) av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
    if (options_.fragmentSeconds > 0) {
      // An index without samples, written with the first fragment (so that it knows the tracks'
      // edit lists: the sound's encoder delay stays out of the timeline), and each fragment
      // self-contained; every packet goes to the file at once, so a fragment the muxer has closed
      // is on disk even when the program dies next.
      av_dict_set(&muxerOptions, "movflags", "+frag_keyframe+empty_moov+delay_moov+default_base_moof",
                  AV_DICT_APPEND);
      av_dict_set_int(&muxerOptions, "frag_duration", std::llround(options_.fragmentSeconds * 1e6), 0);
      av_dict_set(&muxerOptions, "flush_packets", "1", 0);
    }
    const int written = avformat_write_header(output_.get(), &muxerOptions);
    av_dict_free(&muxerOptions);
    if (written < 0) {
      return std::unexpected(
          error(MediaError::Kind::writeFailed, "the movie's header was not written", written));
    }
    heldVideo_.reset(av_packet_alloc());
    heldAudio_.reset(av_packet_alloc());
    return {};
  }

  AVStream* addStream(const AVCodecContext& encoder) {
    AVStream* stream = avformat_new_stream(output_.get(), nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, &encoder) < 0) return nullptr;
    stream->time_base = encoder.time_base;
    return stream;
  }

  // --- On the writer's thread ---

  bool failed() const {
    std::lock_guard lock(mutex_);
    return status_ == Status::failed || status_ == Status::cancelled;
  }

  void fail(const MediaError& error) {
    std::lock_guard lock(mutex_);
    if (status_ == Status::writing) status_ = Status::failed;
    if (!error_) error_ = error;
    readyChanged_.notify_all();
  }

  void encodeVideo(const std::shared_ptr<const PixelBuffer>& image, const std::shared_ptr<const PlanarPicture>& planar,
                   std::int64_t pts) {
    if (failed()) return;
    // Two frames at one time would make the track's times stand still; the later one moves a tick on.
    if (pts <= lastVideoPts_) pts = lastVideoPts_ + 1;
    lastVideoPts_ = pts;
    auto done = image ? video_->encode(image, pts, videoSink()) : video_->encode(planar, pts, videoSink());
    if (!done) fail(done.error());
  }

  void encodeAudio(const AudioBuffer& audio, std::int64_t at) {
    if (failed()) return;
    if (auto done = audio_->append(audio, at, audioSink()); !done) fail(done.error());
  }

  PacketSink videoSink() {
    return [this](AVPacket& packet) {
      return hold(packet, video_->context().time_base, videoStream_, heldVideo_, videoEnd_);
    };
  }
  PacketSink audioSink() {
    return [this](AVPacket& packet) {
      return hold(packet, audio_->context().time_base, audioStream_, heldAudio_, audioEnd_);
    };
  }

  // Each packet waits until the next one comes, which gives it its duration; the last one is given
  // the rest up to the end of the movie.
  std::expected<void, MediaError> hold(AVPacket& packet, AVRational from, AVStream* stream, PacketPtr& held,
                                       std::optional<std::int64_t> end) {
    av_packet_rescale_ts(&packet, from, stream->time_base);
    packet.stream_index = stream->index;
    if (end) {
      // A frame at the very end is kept (the movie ends where it begins); audio there is not.
      const std::int64_t limit = av_rescale_q(*end, from, stream->time_base);
      if (stream == videoStream_ ? packet.pts > limit : packet.pts >= limit) return {};
    }
    if (held->data) {
      held->duration = std::max<std::int64_t>(packet.dts - held->dts, 1);
      if (auto written = write(*held); !written) return written;
    }
    av_packet_move_ref(held.get(), &packet);
    return {};
  }

  std::expected<void, MediaError> write(AVPacket& packet) {
    const bool video = videoStream_ && packet.stream_index == videoStream_->index;
    if (!file_) {
      if (video) ++videoMuxed_;
      return writeMoviePacket(*output_, packet);
    }
    // Straight to the muxer: a fragment's tracks need no interleaving, and system audio, which the
    // sound server delivers a moment after the frames it goes with, would hold the pictures back.
    (video ? videoWritten_ : audioWritten_) = true;
    // The muxer keeps a fragment's samples to itself until it closes the fragment, which it does
    // as a packet comes that does not belong in it: bytes reaching the file then are every sample
    // before this one.
    const std::int64_t bytesBefore = file_->written();
    const std::int64_t videoBefore = videoMuxed_;
    const int rc = av_write_frame(output_.get(), &packet);
    av_packet_unref(&packet);
    if (rc < 0) return std::unexpected(writeError(MediaError::Kind::writeFailed, rc));
    if (video) ++videoMuxed_;
    std::int64_t closed = file_->written() > bytesBefore ? videoBefore : videoOnDisk_.load();
    // The muxer would hold the index and the first fragment until a fragment's length has passed;
    // a recording's first moments go to the disk as soon as every track can be described.
    if (!firstFragmentWritten_ && (videoWritten_ || !video_) && (audioWritten_ || !audio_)) {
      firstFragmentWritten_ = true;
      // Once for the index, once for the fragment.
      for (int i = 0; i < 2; ++i) {
        if (const int flushed = av_write_frame(output_.get(), nullptr); flushed < 0) {
          return std::unexpected(writeError(MediaError::Kind::writeFailed, flushed));
        }
      }
      closed = videoMuxed_;
    }
    // A fragment the muxer has closed goes to the disk before anything counts it as kept.
    if (auto synced = file_->sync(); !synced) return synced;
    videoOnDisk_ = closed;
    return {};
  }

  std::expected<void, MediaError> writeLast(PacketPtr& held, AVStream* stream, AVRational from,
                                            std::int64_t end) {
    if (!held->data) return {};
    const std::int64_t limit = av_rescale_q(end, from, stream->time_base) - held->pts;
    if (stream == videoStream_ || held->duration <= 0 || held->duration > limit) {
      held->duration = std::max<std::int64_t>(limit, 1);
    }
    return write(*held);
  }

  Status close(std::int64_t videoEnd, std::int64_t audioEnd) {
    if (!failed()) {
      videoEnd_ = videoEnd;
      audioEnd_ = audioEnd;
      auto done = [&]() -> std::expected<void, MediaError> {
        if (video_) {
          if (auto flushed = video_->flush(videoSink()); !flushed) return flushed;
          if (auto last = writeLast(heldVideo_, videoStream_, video_->context().time_base, videoEnd); !last)
            return last;
        }
        if (audio_) {
          if (auto flushed = audio_->flush(audioSink()); !flushed) return flushed;
          if (auto last = writeLast(heldAudio_, audioStream_, audio_->context().time_base, audioEnd); !last)
            return last;
        }
        if (!file_) {
          if (auto finished = finishMovie(*output_); !finished) return finished;
        } else {
          if (const int rc = av_write_trailer(output_.get()); rc < 0) {
            return std::unexpected(writeError(MediaError::Kind::writeFailed, rc));
          }
          if (auto closed = file_->close(); !closed) return closed;
        }
        videoOnDisk_ = videoMuxed_;
        return {};
      }();
      if (!done) fail(done.error());
    }
    output_.reset();
    std::lock_guard lock(mutex_);
    if (status_ == Status::writing) status_ = Status::completed;
    return status_;
  }

  const std::filesystem::path path_;
  const MovieFileOptions options_;
  mutable std::mutex mutex_;
  mutable std::condition_variable readyChanged_;
  Status status_ = Status::unknown;
  bool finishing_ = false;
  std::optional<VideoSettings> videoSettings_;
  std::optional<AudioSettings> audioSettings_;
  std::optional<MediaTime> session_;
  std::optional<MediaError> error_;
  std::atomic<int> queuedVideo_{0};
  std::atomic<int> queuedAudio_{0};

  // Frames left out for having waited too long for the encoder.
  std::atomic<std::int64_t> lateVideo_{0};

  // Made by startWriting(), then used only on the writer's thread; the file outlives the muxer.
  std::unique_ptr<SyncedFileOutput> file_;
  bool videoWritten_ = false;
  bool audioWritten_ = false;
  bool firstFragmentWritten_ = false;
  // Video packets handed to the muxer, and those of them on the disk (read from other threads).
  std::int64_t videoMuxed_ = 0;
  std::atomic<std::int64_t> videoOnDisk_{0};
  OutputPtr output_;
  std::unique_ptr<FFmpegVideoEncoder> video_;
  std::unique_ptr<FFmpegAudioEncoder> audio_;
  AVStream* videoStream_ = nullptr;
  AVStream* audioStream_ = nullptr;
  PacketPtr heldVideo_;
  PacketPtr heldAudio_;
  std::int64_t lastVideoPts_ = std::numeric_limits<std::int64_t>::min();
  std::optional<std::int64_t> videoEnd_;
  std::optional<std::int64_t> audioEnd_;

  // Last, so that it is gone (its work done) before the rest is torn down.
  SerialQueue queue_{"com.vexmara.media.writer", QueuePriority::userInitiated};
};

class FFmpegMovieWriter final : public MovieWriter {
 public:
  FFmpegMovieWriter(std::filesystem::path path, MovieFileOptions options)
      : core_(std::make_shared<Core>(std::move(path), options)) {}
  // A writer let go while writing stops; one that is finishing completes its file on its own.
  ~FFmpegMovieWriter() override { core_->cancelWriting(); }

  const std::filesystem::path& outputPath() const override { return core_->path(); }
  Status status() const override { return core_->status(); }
  std::optional<MediaError> error() const override { return core_->lastError(); }
  std::expected<void, MediaError> addVideoInput(const VideoSettings& s) override {
    return core_->addVideoInput(s);
  }
  std::expected<void, MediaError> addAudioInput(const AudioSettings& s) override {
    return core_->addAudioInput(s);
  }
  bool hasAudioInput() const override { return core_->hasAudioInput(); }
  std::expected<void, MediaError> startWriting() override { return core_->startWriting(); }
  void startSession(MediaTime start) override { core_->startSession(start); }
  bool isReadyForVideo() const override { return core_->isReadyForVideo(); }
  bool isReadyForAudio() const override { return core_->isReadyForAudio(); }
  bool appendVideo(const VideoSample& sample) override { return core_->appendVideo(sample); }
  bool appendAudio(const AudioSample& sample) override { return core_->appendAudio(sample); }
  bool waitUntilReadyForVideo(std::chrono::milliseconds timeout) const override {
    return core_->waitUntilReadyForVideo(timeout);
  }
  bool waitUntilReadyForAudio(std::chrono::milliseconds timeout) const override {
    return core_->waitUntilReadyForAudio(timeout);
  }
  std::optional<PlanarPicture::Format> planarVideoFormat() const override { return core_->planarVideoFormat(); }
  std::optional<VideoEncoderChoice> videoEncoder() const override { return core_->videoEncoder(); }
  std::int64_t lateVideoFrames() const override { return core_->lateVideoFrames(); }
  std::int64_t videoFramesOnDisk() const override { return core_->videoFramesOnDisk(); }
  void finishWriting(MediaTime end, std::function<void(Status)> done) override {
    core_->finishWriting(end, std::move(done));
  }
  void cancelWriting() override { core_->cancelWriting(); }

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace

}  // namespace vx::ffmpeg

namespace vx::ffmpeg {

std::expected<std::unique_ptr<MovieWriter>, MediaError> openMovieFileWriter(const std::filesystem::path& path,
                                                                            const MovieFileOptions& options) {
  if (path.empty() || !path.has_filename()) {
    return std::unexpected(MediaError(MediaError::Kind::fileFailed, "no movie file name"));
  }
  return std::make_unique<FFmpegMovieWriter>(path, options);
}

}  // namespace vx::ffmpeg
