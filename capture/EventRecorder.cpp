#include "capture/EventRecorder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "capture/ClickTracker.h"
#include "capture/EventClock.h"
#include "capture/EventRebase.h"
#include "capture/FocusSpans.h"
#include "capture/HeldModifiers.h"
#include "capture/KeyNames.h"
#include "core/Util/UUID.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/QueueTimer.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/display/Desktop.h"

namespace vx {

namespace {

// Windows this small or smaller are taken for decorations and tool tips, not the window in front.
constexpr double kMinimumWindowSide = 40;

std::optional<MouseButton> pressedButton(std::uint32_t button) {
  if (button == ButtonEvent::left) return MouseButton::left;
  if (button == ButtonEvent::right) return MouseButton::right;
  // The middle button and the extra ones; the wheel is no button press.
  if (button == ButtonEvent::middle || button > 7) return MouseButton::middle;
  return std::nullopt;
}

// The window of the same application, front to back, that counts as its focused window: a normal
// one on screen and larger than a decoration.
bool isFocusCandidate(const WindowInfo& window, const WindowInfo& active) {
  const bool sameApplication =
      active.processID ? window.processID == active.processID : window.applicationID == active.applicationID;
  const bool ordinaryLayer = window.type == WindowType::normal || window.type == WindowType::dialog;
  return sameApplication && ordinaryLayer && window.isOnScreen && window.frame.width > kMinimumWindowSide &&
         window.frame.height > kMinimumWindowSide;
}

// The recorder's own shortcuts, Ctrl+Shift with the main block's 1 (pause) or 2 (stop), as a press
// records them. The desktop hands them to the recorder alone, so they are no part of the demo.
bool isRecorderShortcut(const KeystrokeEvent::KeyPress& press, std::uint32_t keysym) {
  constexpr std::uint32_t kDigitOne = 0x31, kDigitTwo = 0x32;
  if (keysym != kDigitOne && keysym != kDigitTwo) return false;
  const std::vector<std::string> controlShift{"\u2303", "\u21E7"};
  return press.keys.size() == 3 && std::equal(controlShift.begin(), controlShift.end(), press.keys.begin());
}

}  // namespace

struct EventRecorder::State : std::enable_shared_from_this<State> {
  State(CaptureFrame frame, Desktop& desktop, MainQueue& mainQueue, const Clock& clock)
      : desktop(desktop), mainQueue(mainQueue), hostClock(clock), frame(frame) {}

  Desktop& desktop;
  MainQueue& mainQueue;
  const Clock& hostClock;
  SerialQueue sampleQueue{std::string(sampleQueueLabel), QueuePriority::userInteractive};

  std::atomic<bool> running{false};
  std::atomic<bool> keyboardAvailable{false};
  std::atomic<unsigned> appPollCounter{0};

  mutable std::mutex lock;
  CaptureFrame frame;
  EventClock clock;
  std::vector<CursorSample> cursorSamples;
  std::vector<ClickEvent> clicks;
  std::vector<KeystrokeEvent> keystrokes;
  FocusSpans focus;

  // Held through each input handler, so that presses and modifiers are followed in event order
  // whichever thread delivers them. Taken before `lock`, never after.
  std::mutex inputLock;
  ClickTracker clickTracker;
  HeldModifiers heldModifiers;

  double now() const { return hostClock.seconds(); }

  // The event time, or nothing while the recorder is not running or is paused.
  std::optional<double> recordingTime() const {
    if (!running) return std::nullopt;
    std::scoped_lock hold(lock);
    if (clock.isPaused()) return std::nullopt;
    return clock.time(now());
  }

  UnitPoint2 unitPosition(PointF point) const {
    std::scoped_lock hold(lock);
    return frame.unitPosition(point);
  }

  bool isInsideFrame(PointF point) const {
    std::scoped_lock hold(lock);
    return frame.contains(point);
  }

  std::optional<NormalizedRect> focusedWindowFrame(const std::optional<WindowInfo>& active) {
    if (!active || !active->hasApplication()) return std::nullopt;
    const auto windows = desktop.windows();
    if (!windows) return std::nullopt;
    for (const WindowInfo& window : *windows) {
      if (!isFocusCandidate(window, *active)) continue;
      std::scoped_lock hold(lock);
      return frame.unitRect(window.frame);
    }
    return std::nullopt;
  }

  void samplePointer() {
    const std::optional<double> t = recordingTime();
    if (!t) return;
    const std::optional<PointF> location = desktop.pointerLocation();
    if (!location) return;
    {
      std::scoped_lock hold(lock);
      cursorSamples.push_back({*t, frame.unitPosition(*location), CursorKind::arrow});
    }
    if (++appPollCounter % focusPollSamples == 0) {
      mainQueue.async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->noteFrontmostApplication();
      });
    }
  }

  void handleButton(const ButtonEvent& event) {
    const std::optional<MouseButton> button = pressedButton(event.button);
    if (!button) return;
    // Only left and right releases are observed, as only they can end a drag.
    if (!event.isPress && *button == MouseButton::middle) return;
    std::scoped_lock input(inputLock);
    const std::optional<double> t = recordingTime();
    if (!t) return;
    const std::optional<PointF> location = desktop.pointerLocation();
    // Where the pointer is drawn into the pictures no position comes with a press (a Wayland
    // portal): the click is kept without one, for its sound and the rules that need no place.
    if (!location) {
      if (event.isPress && desktop.drawsPointerIntoPictures()) keepUnplacedPress(*t, *button);
      return;
    }
    const UnitPoint2 p = unitPosition(*location);
    if (event.isPress) {
      // A press outside the recorded area happened nowhere the video shows; its release, should it
      // come inside, finds no press and is left alone as well.
      if (!isInsideFrame(*location)) return;
      // A press on Vexmara's own windows (the bar's Pause and Stop) is the recorder's, not the
      // demo's, and the pictures never show those windows.
      if (desktop.pointerIsOverOwnWindow()) return;
      const bool isDoubleClick = clickTracker.press(*t, p);
      const std::optional<WindowInfo> active = applicationWindowInFront();
      std::optional<std::string> application = active ? active->applicationID : std::nullopt;
      std::optional<NormalizedRect> windowFrame = focusedWindowFrame(active);
      std::scoped_lock hold(lock);
      clicks.emplace_back(UUID::random(), *t, p, *button, isDoubleClick, false, std::nullopt,
                          std::move(application), std::move(windowFrame));
      return;
    }
    const std::optional<double> dragStart = clickTracker.release(*t, p);
    if (!dragStart) return;
    constexpr double kSameTime = 0.000001;
    std::scoped_lock hold(lock);
    for (auto click = clicks.rbegin(); click != clicks.rend(); ++click) {
      if (std::abs(click->t - *dragStart) < kSameTime) {
        click->isDrag = true;
        click->dragEnd = *t;
        return;
      }
    }
  }

  // The window in front where the desktop says which it is.
  std::optional<WindowInfo> applicationWindowInFront() {
    if (!desktop.knowsApplicationInFront()) return std::nullopt;
    return desktop.activeWindow();
  }

  void keepUnplacedPress(double t, MouseButton button) {
    const std::optional<WindowInfo> active = applicationWindowInFront();
    std::optional<std::string> application = active ? active->applicationID : std::nullopt;
    ClickEvent click(UUID::random(), t, UnitPoint2{0.5, 0.5}, button, false, false, std::nullopt,
                     std::move(application));
    click.isPlaced = false;
    std::scoped_lock hold(lock);
    clicks.push_back(std::move(click));
  }

  void handleKey(const KeyEvent& event) {
    std::scoped_lock input(inputLock);
    // Modifiers are followed even while paused, so that one held across a resume still counts.
    if (heldModifiers.update(event) || !event.isPress) return;
    const std::optional<double> t = recordingTime();
    if (!t) return;
    const KeystrokeEvent::KeyPress raw =
        KeystrokeEvent::rawKeys(heldModifiers.keysymNames(), KeyNames::keyName(event.keysym));
    if (isRecorderShortcut(raw, event.keysym)) return;
    const std::optional<WindowInfo> active = desktop.activeWindow();
    // Keys typed into Vexmara's own windows (the bar, the pickers) are the recorder's, not the demo's.
    if (active && active->isProtected) return;
    std::optional<std::string> application =
        active && desktop.knowsApplicationInFront() ? active->applicationID : std::nullopt;
    // The record scrubs the list as it is made.
    KeystrokeEvent keystroke(UUID::random(), *t, raw.keys, raw.isShortcut, std::move(application));
    std::scoped_lock hold(lock);
    keystrokes.push_back(std::move(keystroke));
  }

  void noteFrontmostApplication() {
    // A poll that arrives after stop() must not open a span again.
    if (!recordingTime()) return;
    // Where the desktop does not say, no span is made rather than one naming ourselves.
    const std::optional<WindowInfo> active = applicationWindowInFront();
    if (!active || !active->applicationID) return;
    const std::string& bundleID = *active->applicationID;
    const std::string name = active->applicationName.value_or(bundleID);
    std::scoped_lock hold(lock);
    focus.note(bundleID, name, clock.time(now()));
  }

  void closeCurrentAppSpan() {
    std::scoped_lock hold(lock);
    focus.close(clock.time(now()));
  }
};

EventRecorder::EventRecorder(CaptureFrame frame, Desktop& desktop, MainQueue& mainQueue, const Clock& clock)
    : state_(std::make_shared<State>(frame, desktop, mainQueue, clock)) {}

EventRecorder::~EventRecorder() { stop(); }

void EventRecorder::start() {
  if (state_->running) return;
  {
    std::scoped_lock hold(state_->lock);
    state_->clock = EventClock::startingAt(state_->now());
  }
  state_->running = true;

  const std::weak_ptr<State> weak = state_;
  pollTimer_ = QueueTimer::repeating(state_->sampleQueue, state_->hostClock, std::chrono::nanoseconds::zero(),
                                     sampleInterval, [weak] {
                                       if (const auto self = weak.lock()) self->samplePointer();
                                     });
  InputHandlers handlers{
      .onButton =
          [weak](const ButtonEvent& event) {
            if (const auto self = weak.lock()) self->handleButton(event);
          },
      .onKey =
          [weak](const KeyEvent& event) {
            if (const auto self = weak.lock()) self->handleKey(event);
          },
  };
  if (auto monitor = state_->desktop.monitorInput(std::move(handlers))) {
    monitor_ = std::move(*monitor);
    state_->keyboardAvailable = state_->desktop.hasRawInput();
  }
  state_->noteFrontmostApplication();
}

void EventRecorder::pause() {
  if (!state_->running) return;
  std::scoped_lock hold(state_->lock);
  state_->clock.pause(state_->now());
}

void EventRecorder::resume() {
  std::scoped_lock hold(state_->lock);
  state_->clock.resume(state_->now());
}

void EventRecorder::stop() {
  if (!state_->running.exchange(false)) return;
  pollTimer_.reset();
  // A sample already under way ends before stop() returns, so the desktop is left alone afterwards.
  state_->sampleQueue.sync([] {});
  // Waits for an input handler under way.
  monitor_.reset();
  state_->closeCurrentAppSpan();
}

bool EventRecorder::isRunning() const { return state_->running; }

double EventRecorder::startHostTime() const {
  std::scoped_lock hold(state_->lock);
  return state_->clock.startTime;
}

bool EventRecorder::keyboardAvailable() const { return state_->keyboardAvailable; }

void EventRecorder::updateFrame(CaptureFrame frame) {
  std::scoped_lock hold(state_->lock);
  state_->frame = frame;
}

RecordingMetadata EventRecorder::metadata(double duration, Size2 captureSize, double scaleFactor,
                                          double timeOffset) const {
  std::vector<CursorSample> cursorSamples;
  std::vector<ClickEvent> clicks;
  std::vector<KeystrokeEvent> keystrokes;
  std::vector<AppFocusSpan> appSpans;
  {
    std::scoped_lock hold(state_->lock);
    cursorSamples = state_->cursorSamples;
    clicks = state_->clicks;
    keystrokes = state_->keystrokes;
    appSpans = state_->focus.closedAt(duration + timeOffset);
  }
  RecordingMetadata result =
      EventRebase::rebase(cursorSamples, clicks, keystrokes, appSpans, duration, timeOffset);
  result.captureSize = captureSize;
  result.scaleFactor = scaleFactor;
  result.cursorEmbedded = state_->desktop.drawsPointerIntoPictures();
  return result;
}

void EventRecorder::samplePointer() { state_->samplePointer(); }
void EventRecorder::handleButton(const ButtonEvent& event) { state_->handleButton(event); }
void EventRecorder::handleKey(const KeyEvent& event) { state_->handleKey(event); }
void EventRecorder::noteFrontmostApplication() { state_->noteFrontmostApplication(); }

}  // namespace vx
