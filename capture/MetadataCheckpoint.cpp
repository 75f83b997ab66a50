#include "capture/MetadataCheckpoint.h"

#include <algorithm>
#include <utility>

#include "capture/EventRecorder.h"
#include "capture/MediaOffsets.h"
#include "capture/SegmentWriter.h"
#include "core/Util/AtomicFile.h"
#include "core/Util/JSONCoding.h"
#include "platform/dispatch/QueueTimer.h"

namespace vx {

namespace MetadataSnapshot {

double timeOffset(std::optional<double> videoStartHostTime, double eventStartHostTime) {
  if (!videoStartHostTime) return 0;
  return std::max(0.0, *videoStartHostTime - eventStartHostTime);
}

RecordingMetadata take(const SegmentWriter& writer, const EventRecorder& recorder, double duration,
                       Size2 captureSize, double scaleFactor) {
  const double offset = timeOffset(writer.videoStartHostTime(), recorder.startHostTime());
  return recorder.metadata(duration, captureSize, scaleFactor, offset);
}

}  // namespace MetadataSnapshot

bool CheckpointThrottle::isDue(double duration) const {
  if (lastDuration == 0) return true;
  const double gap = std::min(std::max(interval, duration / 20), kLongestGap);
  return duration - lastDuration >= gap;
}

struct MetadataCheckpointTimer::State {
  std::filesystem::path file;
  std::shared_ptr<SegmentWriter> writer;
  std::shared_ptr<EventRecorder> recorder;
  std::shared_ptr<const MediaRecorderPart> media;
  std::function<CaptureHealth()> health;
  // The offsets last written.
  MediaOffsets offsets;
  Size2 captureSize;
  double scaleFactor = 2;
  // Touched only by fire(), on the timer's queue.
  CheckpointThrottle throttle;

  void fire() {
    const std::optional<double> videoStart = writer->videoStartHostTime();
    if (!videoStart) return;
    if (media) keepOffsets(MediaOffsets::between(media->soFar(), videoStart));
    if (!recorder) return;
    const double duration = writer->totalDuration();
    if (!throttle.isDue(duration)) return;
    throttle.lastDuration = duration;
    // The writer may have moved on while the throttle was asked.
    const double now = writer->totalDuration();
    RecordingMetadata snapshot = MetadataSnapshot::take(*writer, *recorder, now, captureSize, scaleFactor);
    if (health) snapshot.health = health();
    if (auto text = encodeJSON(snapshot)) (void)AtomicFile::write(file, *text, AtomicFile::kOwnerOnly);
  }

  void keepOffsets(const MediaOffsets& now) {
    if (now.empty() || now == offsets) return;
    if (AtomicFile::write(file.parent_path() / MediaOffsets::kFileName, now.toJSON(), AtomicFile::kOwnerOnly))
      offsets = now;
  }
};

MetadataCheckpointTimer::MetadataCheckpointTimer(SerialQueue& queue, const Clock& clock,
                                                 std::filesystem::path file,
                                                 std::shared_ptr<SegmentWriter> writer,
                                                 std::shared_ptr<EventRecorder> recorder, Size2 captureSize,
                                                 double scaleFactor, std::chrono::nanoseconds interval,
                                                 std::shared_ptr<const MediaRecorderPart> media,
                                                 std::function<CaptureHealth()> health)
    : state_(std::make_shared<State>()) {
  state_->media = std::move(media);
  state_->health = std::move(health);
  state_->file = std::move(file);
  state_->writer = std::move(writer);
  state_->recorder = std::move(recorder);
  state_->captureSize = captureSize;
  state_->scaleFactor = scaleFactor;
  state_->throttle.interval = std::chrono::duration<double>(interval).count();
  timer_ = QueueTimer::repeating(queue, clock, interval, interval, [state = state_] { state->fire(); });
}

MetadataCheckpointTimer::~MetadataCheckpointTimer() { cancel(); }

void MetadataCheckpointTimer::cancel() {
  if (timer_) timer_->cancel();
}

}  // namespace vx
