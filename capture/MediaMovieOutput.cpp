#include "capture/MediaMovieOutput.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "capture/DiskFault.h"
#include "capture/MediaRecorderLink.h"
#include "platform/dispatch/Clock.h"

namespace vx {

namespace {
// Ticks per second of the sample times handed to the writer: nanoseconds, as the host clock.
constexpr std::int32_t kTimeScale = 1'000'000'000;
}  // namespace

MediaMovieOutput::MediaMovieOutput(MediaRecorder::Medium medium, MovieWriterFactory makeWriter)
    : medium_(medium), makeWriter_(std::move(makeWriter)) {}

MediaMovieOutput::~MediaMovieOutput() = default;

namespace {

std::expected<void, MediaError> openFor(MovieWriter& writer,
                                        const std::variant<VideoSettings, AudioSettings>& settings) {
  const auto added = std::visit(
      [&](const auto& s) {
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, VideoSettings>)
          return writer.addVideoInput(s);
        else
          return writer.addAudioInput(s);
      },
      settings);
  return added ? writer.startWriting() : added;
}

}  // namespace

std::expected<void, CaptureError> MediaMovieOutput::startRecording(
    const std::filesystem::path& url, std::shared_ptr<MediaRecorderLink> delegate) {
  delegate_ = std::move(delegate);
  url_ = url;
  std::error_code ignored;
  std::filesystem::remove(url, ignored);
  auto writer = makeWriter_(url);
  if (!writer) return std::unexpected(CaptureError::writerFailed(writer.error().message()));
  // A device whose track is known beforehand gets its file first, so that none of its first
  // samples is lost; a camera tells its picture size only once it runs, and what it sends before
  // its file is open is dropped.
  if (const auto known = settingsBeforehand()) {
    if (auto opened = openFor(**writer, *known); !opened) {
      return std::unexpected(CaptureError::writerFailed(opened.error().message()));
    }
    {
      std::lock_guard lock(mutex_);
      writer_ = std::move(*writer);
    }
    if (auto started = startDevice(); !started) {
      std::lock_guard lock(mutex_);
      discardLocked();
      return std::unexpected(started.error());
    }
    return {};
  }
  auto settings = startDevice();
  if (!settings) return std::unexpected(settings.error());
  if (auto opened = openFor(**writer, *settings); !opened) {
    stopDevice();
    (*writer)->cancelWriting();
    std::filesystem::remove(url, ignored);
    return std::unexpected(CaptureError::writerFailed(opened.error().message()));
  }
  std::lock_guard lock(mutex_);
  writer_ = std::move(*writer);
  return {};
}

void MediaMovieOutput::discardLocked() {
  if (writer_) writer_->cancelWriting();
  writer_.reset();
  std::error_code ignored;
  std::filesystem::remove(url_, ignored);
}

void MediaMovieOutput::pauseRecording() {
  std::lock_guard lock(mutex_);
  if (paused_) return;
  paused_ = true;
  pauseStartedAt_ = hostClock().seconds();
}

void MediaMovieOutput::resumeRecording() {
  std::lock_guard lock(mutex_);
  if (!paused_) return;
  paused_ = false;
  // Only the span after the file's beginning shortens the file; before it nothing was written.
  if (const auto begins = firstHostTime_ ? firstHostTime_ : recordsFrom_; pauseStartedAt_ && begins)
    pausedTotal_ += hostClock().seconds() - std::max(*pauseStartedAt_, *begins);
  pauseStartedAt_.reset();
}

void MediaMovieOutput::stopRecording() {
  stopDevice();
  std::lock_guard lock(mutex_);
  if (!finished_) finishLocked(std::nullopt);
}

void MediaMovieOutput::recordsFrom(double hostTime) {
  std::lock_guard lock(mutex_);
  recordsFrom_ = hostTime;
}

std::optional<MediaTime> MediaMovieOutput::fileTime(double hostTime) {
  if (paused_ || !writer_ || finished_) return std::nullopt;
  if (!firstHostTime_) {
    firstHostTime_ = recordsFrom_ ? std::min(*recordsFrom_, hostTime) : hostTime;
    writer_->startSession(MediaTime::make(0, kTimeScale));
  }
  const double seconds = hostTime - *firstHostTime_ - pausedTotal_;
  if (seconds < 0) return std::nullopt;
  return MediaTime::fromSeconds(seconds, kTimeScale);
}

void MediaMovieOutput::noteFirstSample(double hostTime) {
  if (delegate_) delegate_->with([&](MediaRecorder& r) { r.didStartRecording(medium_, hostTime); });
}

void MediaMovieOutput::appendVideo(std::shared_ptr<const PixelBuffer> picture, double hostTime,
                                   double frameDuration) {
  std::unique_lock lock(mutex_);
  const bool first = !firstHostTime_;
  const auto at = fileTime(hostTime);
  if (!at) return;
  if (!writer_->isReadyForVideo()) {
    checkWriterLocked();
    return;  // a busy encoder drops the frame, as a camera would
  }
  writer_->appendVideo({std::move(picture), *at, MediaTime::fromSeconds(frameDuration, kTimeScale)});
  end_ = std::max(end_, at->seconds() + frameDuration);
  lock.unlock();
  if (first) noteFirstSample(hostTime);
}

void MediaMovieOutput::appendAudio(std::span<const float> samples, int sampleRate, int channels,
                                   double hostTime) {
  if (sampleRate <= 0 || channels <= 0) return;
  std::unique_lock lock(mutex_);
  const auto at = fileTime(hostTime);
  if (!at) return;
  if (!writer_->isReadyForAudio()) {
    checkWriterLocked();
    return;
  }
  const bool first = !soundWritten_;
  // A device that gave nothing for a while after it began (a source over a sink still playing out
  // the block it rendered while idle) recorded silence meanwhile: the file holds it from its start.
  if (first && at->seconds() > 0) {
    const auto frames = static_cast<std::size_t>(std::llround(at->seconds() * sampleRate));
    auto silence = std::make_shared<AudioBuffer>(
        AudioBuffer{sampleRate, channels, std::vector<float>(frames * static_cast<std::size_t>(channels))});
    writer_->appendAudio({std::move(silence), MediaTime::make(0, kTimeScale),
                          MediaTime::fromSeconds(at->seconds(), kTimeScale)});
  }
  auto buffer =
      std::make_shared<AudioBuffer>(AudioBuffer{sampleRate, channels, {samples.begin(), samples.end()}});
  const double duration = static_cast<double>(buffer->frameCount()) / sampleRate;
  writer_->appendAudio({std::move(buffer), *at, MediaTime::fromSeconds(duration, kTimeScale)});
  soundWritten_ = true;
  end_ = std::max(end_, at->seconds() + duration);
  const double begins = *firstHostTime_;
  lock.unlock();
  // The file's first sample, the silence it may begin with included.
  if (first) noteFirstSample(begins);
}

void MediaMovieOutput::deviceEnded(const std::string& error) {
  std::lock_guard lock(mutex_);
  if (finished_) return;
  if (!faultTold_ && delegate_) {
    faultTold_ = true;
    delegate_->with([&](MediaRecorder& r) { r.didLoseDevice(medium_, std::nullopt); });
  }
  finishLocked(error);
}

void MediaMovieOutput::checkWriterLocked() {
  if (faultTold_ || !writer_ || writer_->status() != MovieWriter::Status::failed) return;
  faultTold_ = true;
  const auto diskFault = diskFaultOf(writer_->error());
  if (delegate_) delegate_->with([&](MediaRecorder& r) { r.didLoseDevice(medium_, diskFault); });
}

void MediaMovieOutput::finishLocked(const std::optional<std::string>& error) {
  finished_ = true;
  auto delegate = delegate_;
  const MediaRecorder::Medium medium = medium_;
  if (!writer_ || !firstHostTime_) {
    // A file without a single sample is no movie; it goes, so that nothing takes it for one.
    discardLocked();
    if (delegate) {
      delegate->with(
          [&](MediaRecorder& r) { r.didFinishRecording(medium, error.value_or("nothing was recorded")); });
    }
    return;
  }
  // The file is closed whole even when its device failed, and stays in the take: what was recorded
  // before the loss is kept, and the loss itself has been told already. The writer reports from its
  // own thread, maybe after this output (and its recorder) are gone.
  writer_->finishWriting(MediaTime::fromSeconds(end_, kTimeScale),
                         [delegate, medium](MovieWriter::Status status) {
                           std::optional<std::string> failed;
                           if (status != MovieWriter::Status::completed) failed = "the movie did not close";
                           if (delegate)
                             delegate->with([&](MediaRecorder& r) { r.didFinishRecording(medium, failed); });
                         });
}

}  // namespace vx
