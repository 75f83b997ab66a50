#pragma once
// The one object that runs a recording: countdown, start of every part in order, pause and resume,
// stop with the joined movie and its metadata, cancel, the duration ticks and the "events.json"
// checkpoints.

#include <chrono>
#include <condition_variable>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "capture/CaptureConfiguration.h"
#include "capture/CaptureEngineError.h"
#include "capture/CaptureEngineParts.h"
#include "capture/CaptureResult.h"
#include "capture/CaptureState.h"
#include "capture/MetadataCheckpoint.h"
#include "capture/RecordingFault.h"
#include "capture/SegmentWriter.h"
#include "core/Metadata/CaptureHealth.h"
#include "core/Util/Size2.h"
#include "core/Util/UUID.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/SerialQueue.h"

namespace vx {

class Desktop;
class EventRecorder;
class MainQueue;
class MetadataCheckpointTimer;
class QueueTimer;

// What an engine makes its recordings with. `desktop` and `mainQueue` must outlive the engine.
struct CaptureEngineEnvironment {
  Desktop* desktop = nullptr;
  // Where duration ticks are reported and the event recorder polls the window in front.
  MainQueue* mainQueue = nullptr;
  // Times the countdown, the timers and every part's samples.
  const Clock* clock = &hostClock();
  // One per recording, made at its start.
  std::function<std::unique_ptr<ScreenStreamPart>(ScreenStreamHost& host,
                                                  const CaptureConfiguration& configuration)>
      makeScreenStream;
  // Given the recording folder.
  std::function<std::unique_ptr<MediaRecorderPart>(const std::filesystem::path& folder)> makeMediaRecorder;
  // Absent: whether the desktop's screen can be read.
  std::function<bool()> hasScreenAccess;
  // Loads the parts of the program a recording is written with (the media module), before any
  // dialog or countdown: the loader's sentence when one cannot be loaded. Absent: nothing is loaded
  // ahead (the writer's own factory then fails at the first frame).
  std::function<std::expected<void, std::string>()> loadWriters;
  // Its clock is replaced by `clock`.
  SegmentWriterEnvironment writer;
  // How often "events.json" and "media-offsets.json" are written, by the clock: as often as the
  // movies' fragments (half a second), spaced out by recorded time as a take grows.
  std::chrono::nanoseconds checkpointInterval = MetadataCheckpointTimer::kInterval;
};

// Lifecycle calls (start, pause, resume, stop, cancel) are made one at a time, except that pause,
// resume, stop and cancel may come from another thread while start() waits: start() blocks through
// its countdown and the start of every part. State, health and parts are guarded by one lock, which
// is never held while a part or a callback is called.
class CaptureEngine final : private ScreenStreamHost {
 public:
  using Environment = CaptureEngineEnvironment;

  static constexpr std::chrono::milliseconds kDurationTick{250};
  static constexpr std::chrono::seconds kCountdownStep{1};
  static constexpr double kSegmentSeconds = 30;
  // Pixels: the smallest side of a picture that is recorded (encoders want even sides above 0).
  static constexpr std::int64_t kMinimumCaptureSide = 2;
  static constexpr std::string_view kSampleQueueLabel = "com.vexmara.capture.samples";
  static constexpr std::string_view kCheckpointQueueLabel = "com.vexmara.capture.checkpoint";

  // Without a working folder, recordings go into the recovery store's recordings folder.
  CaptureEngine(std::optional<std::filesystem::path> workingDirectory, Environment environment);
  // A recording still running is ended without being joined: its folder and marker stay, so it is
  // offered for recovery.
  ~CaptureEngine() override;
  CaptureEngine(const CaptureEngine&) = delete;
  CaptureEngine& operator=(const CaptureEngine&) = delete;

  // Set before the first start and left alone afterwards. They may be called on any thread.
  std::function<void(CaptureState)> onStateChange;
  // The recorded duration, four times a second, on the main queue.
  std::function<void(double)> onDurationChange;
  // Errors that damage or end a running recording.
  std::function<void(const CaptureEngineError&)> onError;
  // A device, the sound server or the disk failing a running recording: each kind once per
  // recording, as it happens, with the recorded time reached. The recording goes on unless the
  // fault ends it (RecordingFault::endsRecording); then the owner stops it, and what was written
  // is kept. Its health counts the fault as an interruption.
  std::function<void(const RecordingFault&)> onFault;
  // The desktop ended the screen stream from its own controls (GNOME's screen-sharing indicator):
  // the owner stops the recording as at its Stop. On the stream's thread.
  std::function<void()> onStopRequested;
  // Once the countdown is over (at once without one), before the parts start: the owner puts its
  // own windows as they stand while recording (the countdown off the screen) and returns once the
  // display has taken that, with what its windows drew where it changed anything (none where it
  // changed nothing). The first frame then shows the screen as it was from its return on, those
  // drawings on it. On the start's thread; a stop requested on the token ends the wait, and the
  // start then fails with the cancellation.
  std::function<std::optional<std::vector<ScreenPatch>>(std::stop_token)> beforeFirstFrame;

  // Returns once the stream runs and the state is `recording`. A stop requested on `stop`, or a
  // cancel(), ends a countdown; the start then fails with the cancellation. Any failure leaves the
  // engine idle with everything it had started stopped again, in reverse order.
  std::expected<void, CaptureEngineError> start(const CaptureConfiguration& configuration,
                                                std::stop_token stop = {});
  // Nothing unless recording.
  void pause();
  // Nothing unless paused.
  void resume();
  // Joins the recording into "recording.mov" and returns it. The in-progress marker stays in the
  // folder: the caller removes it (RecoveryStore::markComplete) once it has kept what it needs, so
  // that an interruption before then still finds the recording. A failure after the recording
  // ended leaves the engine idle with the folder, its segments and its marker kept for recovery.
  std::expected<CaptureResult, CaptureEngineError> stop();
  // Ends whatever runs and deletes the recording's folder; ends a countdown. Refused (false) while
  // a stop is finishing.
  bool cancel();

  CaptureState state() const;
  bool acceptsSamples() const override;
  // Recorded seconds without pauses; 0 without a recording.
  double recordedDuration() const;
  CaptureHealth health() const;
  Size2 captureSize() const;
  double scaleFactor() const;
  double frameInterval() const;
  UUID recordingID() const;
  std::optional<CaptureConfiguration> configuration() const;
  const std::optional<std::filesystem::path>& workingDirectory() const { return workingDirectory_; }
  // The folder of the current (or last unfinished) recording; absent after a completed stop.
  std::optional<std::filesystem::path> recordingFolder() const;

  SerialQueue& sampleQueue() override { return sampleQueue_; }
  // Where "events.json" is written; once it is empty, every checkpoint due so far is on disk.
  SerialQueue& checkpointQueue() { return checkpointQueue_; }

 private:
  // Everything one recording runs, taken out whole by whoever ends it.
  struct Parts {
    std::shared_ptr<ScreenStreamPart> stream;
    bool memoryWatch = false;
    bool streamStarted = false;
    std::shared_ptr<SegmentWriter> writer;
    std::shared_ptr<EventRecorder> eventRecorder;
    std::shared_ptr<MediaRecorderPart> mediaRecorder;
    std::unique_ptr<QueueTimer> durationTimer;
    std::unique_ptr<MetadataCheckpointTimer> checkpointTimer;
    bool stillFrameTimer = false;

    Parts();
    Parts(Parts&&) noexcept;
    Parts& operator=(Parts&&) noexcept;
    ~Parts();
  };

  void sampleWriteFailed(const CaptureError& error) override;
  void streamStopped(const CaptureError& error) override;
  void stopRequested() override;
  void faultOccurred(RecordingFault::Kind kind) override;

  std::expected<void, CaptureEngineError> startParts(const CaptureConfiguration& configuration,
                                                     const std::filesystem::path& folder, Parts& parts,
                                                     std::stop_token stop);
  bool countDown(int seconds, std::stop_token stop);
  // Ends the timers, the stream, the recorders and the writer, newest first. The folder stays.
  void tearDown(Parts& parts);
  void setState(CaptureState state);
  void report(const CaptureEngineError& error) const;
  void cancelTimers(Parts& parts);
  void removeFolder(const std::filesystem::path& folder) const;

  const std::optional<std::filesystem::path> workingDirectory_;
  Environment environment_;

  mutable std::mutex lock_;
  std::condition_variable startEnded_;
  CaptureState state_;
  bool acceptsSamples_ = false;
  bool starting_ = false;
  std::optional<std::stop_source> startStop_;
  // A stream that ended on its own while the start was still under way.
  std::optional<CaptureError> lostDuringStart_;
  std::optional<CaptureConfiguration> configuration_;
  Size2 captureSize_{0, 0};
  double scaleFactor_ = 2.0;
  UUID recordingID_ = UUID::random();
  double frameInterval_ = 1.0 / 60;
  CaptureHealth health_;
  // The kinds of fault told for this recording, and those that came while it was still starting.
  std::vector<RecordingFault::Kind> toldFaults_;
  std::vector<RecordingFault::Kind> faultsDuringStart_;
  std::optional<std::filesystem::path> recordingFolder_;
  Parts parts_;

  // Last, so that their queued work has run before the rest goes.
  SerialQueue timerQueue_{"com.vexmara.capture.timers", QueuePriority::userInitiated};
  SerialQueue teardownQueue_{"com.vexmara.capture.teardown", QueuePriority::userInitiated};
  SerialQueue checkpointQueue_{std::string(kCheckpointQueueLabel), QueuePriority::utility};
  SerialQueue sampleQueue_{std::string(kSampleQueueLabel), QueuePriority::userInitiated};
};

}  // namespace vx
