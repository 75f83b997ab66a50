#pragma once
// The screen half of a recording: what a target grabs (the filter with its rectangles and scale),
// the grab and system-audio streams feeding the segment writer on the sample queue, repeated still
// frames that keep the movie at its frame rate, the tail fill at stop, the frame and memory-pressure
// counts of the recording's health, and the report when the screen stream ends on its own.
//
// The engine owns the sample queue and the state; the stream asks it whether samples are accepted
// and tells it about errors and the loss of the stream through the callbacks.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "capture/CaptureEngineParts.h"
#include "capture/CaptureError.h"
#include "capture/CaptureTarget.h"
#include "core/Util/RectF.h"
#include "core/Util/Size2.h"
#include "platform/display/ScreenFrame.h"
#include "platform/display/ScreenGrabber.h"
#include "platform/media/MediaSample.h"
#include "platform/media/MediaTime.h"

namespace vx {

class AudioCapture;
class Clock;
class Desktop;
class GrabStream;
class MemoryPressureSource;
class MemoryPressureWatch;
class QueueTimer;
class SegmentWriter;
class SerialQueue;

// What a target grabs, and where it lies.
struct StreamFilter {
  // What the grabber opens: the display's area (without this process's windows when asked), the
  // region, the window alone, or the first display with only the application's windows.
  GrabTarget content{};
  // Points. A display: its own size at (0, 0); a region: the region, display-local; a window: its
  // frame; an application: the first display's size at (0, 0).
  RectF sourceRect{};
  // Pixels per point of the target's display.
  double scaleFactor = 1;
  // The recorded area in global desktop points, for the event recorder.
  RectF captureFrame{};

  bool operator==(const StreamFilter&) const = default;
};

// What the stream uses of the platform; tests replace parts of it.
struct ScreenStreamEnvironment {
  // Opens the grab at each start; required.
  ScreenGrabber* grabber = nullptr;
  // The host clock: grab pacing, the still-frame timer and the tail fill read it.
  const Clock* clock = nullptr;
  // Required for startMemoryPressureWatch().
  MemoryPressureSource* memoryPressure = nullptr;
  // Makes the system-audio stream when a recording captures system audio; without it (or when the
  // stream cannot start) the recording goes on without the sound, as after its loss.
  std::function<std::unique_ptr<AudioCapture>()> makeAudioCapture{};
  // Where the engine's targets are resolved (makeFilter(target, excludesOwnApp)).
  Desktop* desktop = nullptr;
};

// The engine's screen part itself; its sample path can also be driven on its own (with callbacks
// in place of the engine).
class ScreenStream final : public ScreenStreamPart {
 public:
  struct Callbacks {
    // Read once for each sample and each timer fire: whether the engine records (not paused).
    std::function<bool()> acceptsSamples;
    // A frame could not be appended; on the sample queue. The recording goes on.
    std::function<void(const CaptureError&)> onError;
    // The screen stream ended on its own; on the stream's thread. No frame follows.
    std::function<void(const CaptureError&)> onLoss;
    // The desktop ended the stream from its own controls (the person stopped sharing there); on the
    // stream's thread. No frame follows; the owner stops the recording as at its Stop.
    std::function<void()> onStopRequested{};
    // The system-audio stream ended on its own; on its thread. The frames go on.
    std::function<void()> onAudioLoss{};
    // The system-audio stream could not start; in open(). The frames go on without it.
    std::function<void()> onAudioUnavailable{};
  };

  using Environment = ScreenStreamEnvironment;

  // The stream's queue depth: frames handed on but not yet handled on the sample queue. While that
  // many wait, no new grab is made.
  static constexpr int kQueueDepth = 8;
  // A repeated frame never comes closer than this share of an interval after the last one.
  static constexpr double kMinimumRepeatSpacing = 0.9;
  // The still-frame timer fills only gaps of at least this many intervals.
  static constexpr double kStillFrameGapIntervals = 3;
  // Timescale of the repeated frames' times and of audio sample times.
  static constexpr std::int32_t kRepeatTimeScale = 1'000'000;
  // Timescale of a repeated frame's duration.
  static constexpr std::int32_t kDurationTimeScale = 600;

  // `sampleQueue` outlives the stream.
  ScreenStream(SerialQueue& sampleQueue, Callbacks callbacks, Environment environment);
  // The screen part of one recording at `fps` for `host`, which outlives it.
  ScreenStream(ScreenStreamHost& host, int fps, Environment environment);
  // Closes the streams and stops the timers.
  ~ScreenStream() override;
  ScreenStream(const ScreenStream&) = delete;
  ScreenStream& operator=(const ScreenStream&) = delete;

  // What `target` grabs on `desktop`. A display (or a region's display) that is not there, a window
  // that is not listed, an application without windows, or a desktop without displays fails with
  // targetUnavailable; a desktop that cannot be asked passes that failure on as targetUnavailable
  // too. With `excludesOwnApp` the windows that carry our own-window mark (WindowProtectionMark.h)
  // are left out of display and region grabs.
  static std::expected<StreamFilter, CaptureError> makeFilter(Desktop& desktop, const CaptureTarget& target,
                                                              bool excludesOwnApp);
  std::expected<void, CaptureError> choose(const CaptureTarget& target) override;
  // The same on the environment's desktop, leaving our windows in when VEXMARA_ALLOW_CAPTURE is "1";
  // the filter is kept for startStream().
  std::expected<ScreenFilter, CaptureError> makeFilter(const CaptureTarget& target, bool excludesOwnApp) override;
  // Opens the kept filter into `writer`.
  std::expected<void, CaptureError> startStream(const ScreenStreamSettings& settings,
                                                std::shared_ptr<SegmentWriter> writer) override;
  void stopStream() override { close(); }
  Counts counts() const override { return {droppedFrames(), repeatedFrames(), memoryPressureEvents()}; }
  // Before a start, while no stream is open: forgets the last frame, sets the frame interval to
  // 1 / max(fps, 1) s and zeroes the counts.
  void reset(int fps);
  // The writer that frames and audio go to; none drops them. Set before open().
  void setSegmentWriter(std::shared_ptr<SegmentWriter> writer);

  // Opens the grab of `filter` at the settings' size (and the system audio when they ask for it)
  // and starts delivering to the sample queue. Fails when the grab cannot start. System audio that
  // cannot start is told through onAudioUnavailable and left out; without that callback it fails too.
  std::expected<void, CaptureError> open(const ScreenStreamSettings& settings, const StreamFilter& filter);
  // Stops both streams; no sample is handed on after it returns. Not on the sample queue.
  void close();
  bool isOpen() const;

  void startStillFrameTimer() override;
  void stopStillFrameTimer() override;
  void startMemoryPressureWatch() override;
  void stopMemoryPressureWatch() override;

  // On the sample queue, synchronously: after a pause, the last written time moves to now so that
  // the paused span is not filled.
  void resumeTiming() override;
  // On the sample queue, synchronously: the last frame repeated one interval apart up to now, when
  // samples are accepted.
  void fillTail() override;

  // The grab thread, before each grab: whether one may start (fewer than kQueueDepth frames wait
  // for the sample queue), noting the moment it starts. Each grab started is ended by the
  // handle() of its frame; fill frames never go past a grab that has started and not been handled.
  bool beginGrab();

  // The sample path, on the sample queue; public so that tests can drive it directly.
  void handle(const ScreenFrame& frame);
  void handle(const AudioSample& audio);
  void repeatLastFrame(MediaTime at);
  void stillFrameTick();

  std::int64_t droppedFrames() const { return droppedFrames_.load(); }
  // Of the dropped frames, the slots not grabbed because the sample queue had fallen behind.
  std::int64_t declinedFrames() const { return declinedFrames_.load(); }
  std::int64_t repeatedFrames() const { return repeatedFrames_.load(); }
  std::int64_t memoryPressureEvents() const { return memoryPressureEvents_.load(); }
  double frameInterval() const { return frameInterval_.load(); }
  // The last written frame's time; for tests, on the sample queue.
  std::optional<MediaTime> lastWrittenPTS() const { return lastWrittenPTS_; }

 private:
  std::shared_ptr<SegmentWriter> writer() const { return writer_.load(); }
  bool accepts() const { return callbacks_.acceptsSamples && callbacks_.acceptsSamples(); }
  void appendVideo(const VideoSample& sample);
  // Repeats the last frame on the grid of the last complete frame, one interval apart, up to
  // `until` and never past half an interval before a grab under way; seconds on the host clock.
  // With `whileTaken`, only as long as the writer takes frames.
  void repeatUpTo(double until, bool whileTaken = false);

  SerialQueue& sampleQueue_;
  const Callbacks callbacks_;
  const Environment environment_;
  // What makeFilter(target, excludesOwnApp) resolved; on the engine's thread.
  std::optional<StreamFilter> filter_;
  // The size of the window the desktop's dialog gave to choose(); on the engine's thread.
  std::optional<SizeF> chosenWindowSize_;

  // Touched only on the sample queue (and by reset() before a stream exists).
  std::shared_ptr<const PixelBuffer> lastImageBuffer_;
  std::optional<MediaTime> lastWrittenPTS_;
  // Where the fill frames' grid is anchored: the last complete frame, or the end of a pause.
  std::optional<double> gridOrigin_;
  // After the tail fill the movie has ended: later frames would come too close to its last ones.
  bool tailFilled_ = false;
  // The recording's first frame was asked of the grabber as a whole new grab.
  bool firstFrameAsked_ = false;

  std::atomic<double> frameInterval_{1};
  std::atomic<std::int64_t> droppedFrames_{0};
  std::atomic<std::int64_t> declinedFrames_{0};
  std::atomic<std::int64_t> repeatedFrames_{0};
  std::atomic<std::int64_t> memoryPressureEvents_{0};
  // The start times of the grabs whose frames the sample queue has not handled yet, oldest first.
  std::mutex grabsLock_;
  std::deque<std::chrono::nanoseconds> grabsUnderWay_;

  // Set by the engine's thread, read on the sample queue.
  std::atomic<std::shared_ptr<SegmentWriter>> writer_;
  // Guards the owned streams and timers.
  mutable std::mutex lock_;
  std::unique_ptr<GrabStream> grab_;
  std::unique_ptr<AudioCapture> audio_;
  std::unique_ptr<QueueTimer> stillFrameTimer_;
  std::unique_ptr<MemoryPressureWatch> memoryPressureWatch_;
};

}  // namespace vx
