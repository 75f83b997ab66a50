#pragma once
// Records what happens on screen besides the pictures while a take runs: the pointer 60 times a
// second, clicks with double clicks and drags, key presses scrubbed of typed text, and which
// application was in front. Everything is timed by the event clock and turned into metadata on the
// video's timeline at checkpoints and at the end.

#include <chrono>
#include <memory>
#include <span>
#include <string_view>

#include "capture/CaptureFrame.h"
#include "core/Metadata/RecordingMetadata.h"
#include "core/Util/Size2.h"
#include "platform/dispatch/Clock.h"
#include "platform/display/InputEvents.h"

namespace vx {

class Desktop;
class InputMonitor;
class MainQueue;
class QueueTimer;

// One object per take. The pointer is sampled on the recorder's queue, buttons and keys arrive on
// the desktop's input thread, the focus poll runs on the main queue, and the engine calls start(),
// pause(), resume() and stop() one at a time from its own thread. One lock guards the frame, the
// event lists, the open focus span and the clock; another the press and modifier tracking of the
// input handlers. Timer, input and focus-poll callbacks hold the recorder weakly.
class EventRecorder {
 public:
  using CaptureFrame = vx::CaptureFrame;

  static constexpr std::string_view sampleQueueLabel = "com.vexmara.capture.pointer";
  // 60 Hz.
  static constexpr std::chrono::nanoseconds sampleInterval{16'666'667};
  // The application in front is looked at with every 15th sample, four times a second.
  static constexpr unsigned focusPollSamples = 15;

  // `desktop`, `mainQueue` and `clock` must outlive the recorder. The focus poll runs on
  // `mainQueue`; the pointer is sampled on the recorder's own queue, timed by `clock`, which is also
  // the host clock of the event time.
  EventRecorder(CaptureFrame frame, Desktop& desktop, MainQueue& mainQueue, const Clock& clock = hostClock());
  // Stops.
  ~EventRecorder();
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  // Nothing when already running. Starts the event clock, the sampling timer (first sample at once)
  // and the input monitor, and notes the application in front.
  void start();
  // Hold and release the event clock; while held nothing is recorded.
  void pause();
  void resume();
  // Nothing when not running. Ends sampling and input and closes the open focus span; the events stay
  // for the final metadata.
  void stop();

  bool isRunning() const;
  // Host-clock seconds of start().
  double startHostTime() const;
  // Whether key presses of other applications can be observed; false when the input monitor could
  // not be installed.
  bool keyboardAvailable() const;
  void updateFrame(CaptureFrame frame);

  // The events so far on the video's timeline: `duration` seconds from event time `timeOffset`, the
  // open focus span closed at the video's end.
  RecordingMetadata metadata(double duration, Size2 captureSize, double scaleFactor, double timeOffset) const;

  // What the sampling timer, the input monitor and the focus poll call. Each records nothing unless
  // the recorder runs and is not paused.
  void samplePointer();
  void handleButton(const ButtonEvent& event);
  void handleKey(const KeyEvent& event);
  void noteFrontmostApplication();

 private:
  struct State;
  std::shared_ptr<State> state_;
  // Touched only by start() and stop(), which the engine calls one at a time.
  std::unique_ptr<QueueTimer> pollTimer_;
  std::unique_ptr<InputMonitor> monitor_;
};

}  // namespace vx
