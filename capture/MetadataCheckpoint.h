#pragma once
// The events of a running recording moved onto the movie's timeline (the snapshot), and the timer
// that writes such a snapshot to "events.json" now and then so that an interrupted recording keeps
// its events.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "core/Metadata/RecordingMetadata.h"
#include "core/Util/Size2.h"

namespace vx {

class Clock;
class EventRecorder;
class MediaRecorderPart;
class QueueTimer;
class SegmentWriter;
class SerialQueue;

namespace MetadataSnapshot {

// How long the event recorder ran before the first frame: the frame's host time minus the
// recorder's start, never below 0; 0 before the first frame.
double timeOffset(std::optional<double> videoStartHostTime, double eventStartHostTime);

// The recorder's events on the timeline of `writer`'s movie, `duration` seconds long.
RecordingMetadata take(const SegmentWriter& writer, const EventRecorder& recorder, double duration,
                       Size2 captureSize, double scaleFactor);

}  // namespace MetadataSnapshot

// Checkpoints are spaced by recorded time: every interval up to 20 intervals, then a twentieth of
// the duration, never more than a minute apart.
struct CheckpointThrottle {
  static constexpr double kLongestGap = 60;

  double interval = 10;
  // Recorded duration at the last checkpoint written; 0 before the first.
  double lastDuration = 0;

  bool isDue(double duration) const;

  bool operator==(const CheckpointThrottle&) const = default;
};

// Writes "events.json" into a recording folder on a queue, every interval of the clock once the
// first frame is written and the throttle allows (with the recording's health so far, from `health`
// when given); beside it, once they are known and whenever they
// change, where the microphone's and camera's files begin ("media-offsets.json"). Encoding and file
// errors are ignored: the next fire tries again.
class MetadataCheckpointTimer {
 public:
  // The fragments' cadence (kRecordingFragmentSeconds): a take killed at any moment comes back
  // with where its microphone began and with its events as far as its files reach, not only one
  // killed after its first ten seconds.
  static constexpr std::chrono::milliseconds kInterval{500};

  MetadataCheckpointTimer(SerialQueue& queue, const Clock& clock, std::filesystem::path file,
                          std::shared_ptr<SegmentWriter> writer, std::shared_ptr<EventRecorder> recorder,
                          Size2 captureSize, double scaleFactor,
                          std::chrono::nanoseconds interval = kInterval,
                          std::shared_ptr<const MediaRecorderPart> media = nullptr,
                          std::function<CaptureHealth()> health = {});
  // Cancels.
  ~MetadataCheckpointTimer();
  MetadataCheckpointTimer(const MetadataCheckpointTimer&) = delete;
  MetadataCheckpointTimer& operator=(const MetadataCheckpointTimer&) = delete;

  // No fire starts after this; one already running finishes (drain the queue to wait for it).
  void cancel();

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::unique_ptr<QueueTimer> timer_;
};

}  // namespace vx
