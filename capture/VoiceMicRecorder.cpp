#include "capture/VoiceMicRecorder.h"

#include <future>
#include <system_error>

#include "capture/DiskFault.h"

namespace vx {

VoiceMicRecorder::VoiceMicRecorder(std::filesystem::path url, std::unique_ptr<AudioCapture> capture,
                                   VoiceProcessorFactory makeProcessor, MovieWriterFactory makeWriter,
                                   std::chrono::nanoseconds closeTimeout)
    : url_(std::move(url)),
      capture_(std::move(capture)),
      makeProcessor_(std::move(makeProcessor)),
      makeWriter_(std::move(makeWriter)),
      closeTimeout_(closeTimeout) {}

VoiceMicRecorder::~VoiceMicRecorder() { capture_->stop(); }

std::expected<void, CaptureError> VoiceMicRecorder::start() {
  auto processor = makeProcessor_(kSampleRate);
  if (!processor) return std::unexpected(CaptureError::writerFailed(processor.error().message()));
  if ((*processor)->sampleRate() != kSampleRate || (*processor)->frameSize() <= 0) {
    return std::unexpected(CaptureError::writerFailed("microphone format unavailable"));
  }
  std::error_code ignored;
  std::filesystem::remove(url_, ignored);
  auto file = makeWriter_(url_);
  if (!file) return std::unexpected(CaptureError::writerFailed(file.error().message()));
  if (auto added = (*file)->addAudioInput({kSampleRate, 1, kBitRate}); !added) {
    return std::unexpected(CaptureError::writerFailed(added.error().message()));
  }
  if (auto started = (*file)->startWriting(); !started) {
    return std::unexpected(CaptureError::writerFailed(started.error().message()));
  }
  (*file)->startSession(MediaTime::make(0, kSampleRate));
  {
    std::lock_guard lock(lock_);
    file_ = std::move(*file);
    processor_ = std::move(*processor);
  }
  // Voice processing works on the default input only.
  auto capturing = capture_->start(
      AudioSourceChoice::defaultInput(), {kSampleRate, 1}, [this](const AudioChunk& chunk) { write(chunk); },
      [this](const AudioError&) { tellFault(std::nullopt); });
  if (!capturing) {
    std::lock_guard lock(lock_);
    discardLocked();
    return std::unexpected(CaptureError::writerFailed(capturing.error().message()));
  }
  return {};
}

void VoiceMicRecorder::write(const AudioChunk& chunk) {
  std::lock_guard lock(lock_);
  if (paused_ || !file_ || chunk.format.sampleRate != kSampleRate || chunk.format.channels != 1) return;
  // Sound the server lost still takes its time in the file (the encoder fills it with silence), so
  // that what follows stays in step with the picture.
  if (framesWritten_ > 0 && chunk.framesLost > 0) framesWritten_ += chunk.framesLost;
  // The first sample waiting (from an earlier chunk, or this one's first) was taken at:
  const double bufferStart = chunk.hostTime - static_cast<double>(pending_.size()) / kSampleRate;
  pending_.insert(pending_.end(), chunk.samples.begin(), chunk.samples.end());
  const auto frame = static_cast<std::size_t>(processor_->frameSize());
  const std::size_t whole = pending_.size() / frame * frame;
  if (whole == 0) return;
  auto buffer = std::make_shared<AudioBuffer>(
      AudioBuffer{kSampleRate, 1, {pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(whole)}});
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(whole));
  for (std::size_t at = 0; at < whole; at += frame) {
    // A frame the processor refuses goes in as it came.
    (void)processor_->process(std::span(buffer->samples).subspan(at, frame));
  }
  const auto frames = static_cast<std::int64_t>(whole);
  const AudioSample sample{buffer, MediaTime::make(framesWritten_, kSampleRate),
                           MediaTime::make(frames, kSampleRate)};
  // A buffer the file cannot take now is dropped and leaves a silent hole, and recording goes on.
  if (file_->isReadyForAudio() && file_->appendAudio(sample)) {
    if (framesWritten_ == 0) {
      firstSampleHostTime_ = bufferStart;
      if (onFirstSample) onFirstSample(bufferStart);
    }
    framesWritten_ += frames;
  } else {
    if (framesWritten_ > 0) framesWritten_ += frames;
    if (file_->status() == MovieWriter::Status::failed) {
      tellFault(diskFaultOf(file_->error()));
    }
  }
}

void VoiceMicRecorder::tellFault(std::optional<RecordingFault::Kind> diskFault) {
  if (faultTold_.exchange(true)) return;
  if (onFault) onFault(diskFault);
}

bool VoiceMicRecorder::stop() {
  capture_->stop();
  std::unique_ptr<MovieWriter> file;
  std::int64_t written = 0;
  {
    std::lock_guard lock(lock_);
    file = std::move(file_);
    written = framesWritten_;
    processor_.reset();
    pending_.clear();
  }
  if (!file) return false;
  if (written == 0) {
    // A file without audio is no recording; it goes, so that nothing takes it for one.
    file->cancelWriting();
    std::error_code ignored;
    std::filesystem::remove(url_, ignored);
    return false;
  }
  auto closed = std::make_shared<std::promise<MovieWriter::Status>>();
  auto status = closed->get_future();
  file->finishWriting(MediaTime::make(written, kSampleRate),
                      [closed](MovieWriter::Status s) { closed->set_value(s); });
  if (status.wait_for(closeTimeout_) != std::future_status::ready) return false;
  return status.get() == MovieWriter::Status::completed;
}

void VoiceMicRecorder::discardLocked() {
  if (file_) file_->cancelWriting();
  file_.reset();
  std::error_code ignored;
  std::filesystem::remove(url_, ignored);
}

void VoiceMicRecorder::setPaused(bool paused) {
  std::lock_guard lock(lock_);
  paused_ = paused;
  // What waited for a whole frame before the pause does not run into what comes after.
  if (paused) pending_.clear();
}

std::optional<double> VoiceMicRecorder::firstSampleHostTime() const {
  std::lock_guard lock(lock_);
  return firstSampleHostTime_;
}

}  // namespace vx
