#include "capture/VoiceMicRecorder.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <system_error>

#include "capture/DiskFault.h"
#include "platform/dispatch/Clock.h"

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
  // The microphone records from the moment it is asked, before the picture's first frame, whatever
  // its source takes to hand over its first sound.
  {
    std::lock_guard lock(lock_);
    recordsFrom_ = hostClock().seconds();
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
  // Each buffer at its own time: sound the server never delivered (a source that was idle, audio
  // lost) is silence in the file where it belongs, so that what follows stays in step with the
  // picture.
  // The file begins where the microphone began recording; a source that gave nothing for a while
  // (one over a sink still playing out the block it rendered while idle) recorded silence meanwhile.
  const bool first = !firstSampleHostTime_;
  const double begins =
      first ? std::min(recordsFrom_.value_or(bufferStart), bufferStart) : *firstSampleHostTime_;
  const std::int64_t at =
      std::max<std::int64_t>(0, std::llround((bufferStart - begins - pausedTotal_) * kSampleRate));
  const AudioSample sample{buffer, MediaTime::make(at, kSampleRate), MediaTime::make(frames, kSampleRate)};
  const bool ready = file_->isReadyForAudio();
  if (ready && first && at > 0) {
    auto silence = std::make_shared<AudioBuffer>(
        AudioBuffer{kSampleRate, 1, std::vector<float>(static_cast<std::size_t>(at))});
    (void)file_->appendAudio({silence, MediaTime::make(0, kSampleRate), MediaTime::make(at, kSampleRate)});
  }
  // A buffer the file cannot take now is dropped and leaves a silent hole, and recording goes on.
  if (ready && file_->appendAudio(sample)) {
    if (first) {
      firstSampleHostTime_ = begins;
      if (onFirstSample) onFirstSample(begins);
    }
    framesWritten_ = std::max(framesWritten_, at + frames);
  } else {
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
  if (paused == paused_) return;
  paused_ = paused;
  // What waited for a whole frame before the pause does not run into what comes after.
  if (paused) pending_.clear();
  // Only the span after the file's beginning shortens the file; before it nothing was written.
  const double now = hostClock().seconds();
  if (paused) {
    pausedAt_ = now;
  } else {
    const std::optional<double> begins = firstSampleHostTime_ ? firstSampleHostTime_ : recordsFrom_;
    if (pausedAt_ && begins) pausedTotal_ += now - std::max(*pausedAt_, *begins);
    pausedAt_.reset();
  }
}

std::optional<double> VoiceMicRecorder::firstSampleHostTime() const {
  std::lock_guard lock(lock_);
  return firstSampleHostTime_;
}

}  // namespace vx
