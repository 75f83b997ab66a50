#include "capture/EventRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "platform/display/portal/WaylandDesktop.h"
#include "support/FakeDesktop.h"
#include "support/HandClock.h"

namespace vx {
namespace {

using namespace std::chrono_literals;

using testing::HandClock;

const std::string kOption = "\u2325", kControl = "\u2303", kShift = "\u21E7", kCommand = "\u2318";
const std::string kBullet = "\u2022";

// The recorded area is 1000 × 500 points at the desktop's origin, so a unit position is (x/1000,
// y/500) and distances along x are exact.
constexpr RectF kFrame{0, 0, 1000, 500};
constexpr std::uint32_t kEditorWindow = 1, kBrowserWindow = 2, kNamelessWindow = 3;

WindowInfo window(std::uint32_t id, std::optional<std::string> app, std::int32_t pid, RectF frame,
                  WindowType type = WindowType::normal) {
  WindowInfo w;
  w.id = id;
  w.frame = frame;
  w.applicationID = app;
  w.applicationName = app ? std::optional<std::string>(*app + " app") : std::nullopt;
  w.processID = pid;
  w.type = type;
  w.isOnScreen = true;
  return w;
}

struct Rig {
  HandClock clock;
  FakeDesktop desktop;
  ManualMainQueue main;
  std::unique_ptr<EventRecorder> recorder;

  explicit Rig(RectF frame = kFrame) {
    desktop.setWindows({
        window(kEditorWindow, "org.example.Editor", 42, {250, 100, 500, 250}),
        window(kBrowserWindow, "org.example.Browser", 7, {0, 0, 1000, 500}),
        window(kNamelessWindow, std::nullopt, 9, {0, 0, 300, 300}),
    });
    desktop.setActiveWindow(kEditorWindow);
    desktop.setPointer(PointF{500, 250});
    recorder = std::make_unique<EventRecorder>(CaptureFrame{frame}, desktop, main, clock);
  }

  Rig& started() {
    recorder->start();
    return *this;
  }
  void pointAt(UnitPoint2 p) { desktop.setPointer(PointF{p.x * kFrame.width, p.y * kFrame.height}); }
  void button(std::uint32_t button, bool isPress, UnitPoint2 at) {
    pointAt(at);
    desktop.send(ButtonEvent{.button = button, .isPress = isPress});
  }
  void key(std::uint32_t keycode, std::uint32_t keysym, std::string name, bool isPress) {
    desktop.send(
        KeyEvent{.keycode = keycode, .keysym = keysym, .keysymName = std::move(name), .isPress = isPress});
  }
  // Everything recorded, on a timeline as long as any test runs.
  RecordingMetadata events() const { return recorder->metadata(1000, {1920, 1080}, 2, 0); }
};

TEST(EventRecorderTest, SamplesArePositionsInTheFrameClampedToItsEdges) {
  struct Case {
    RectF frame;
    PointF pointer;
    UnitPoint2 expected;
  };
  const Case cases[] = {
      {{100, 50, 800, 400}, {500, 250}, {0.5, 0.5}},
      {{100, 50, 800, 400}, {20, 10}, {0, 0}},       // left of and above the frame
      {{100, 50, 800, 400}, {1200, 900}, {1, 1}},    // right of and below
      {{100, 50, 800, 400}, {300, 900}, {0.25, 1}},  // one axis inside
      {{100, 50, 0, 400}, {300, 100}, {0.5, 0.5}},   // no width
      {{100, 50, 800, 0}, {300, 100}, {0.5, 0.5}},   // no height
  };
  for (const Case& c : cases) {
    Rig rig(c.frame);
    rig.started();
    rig.desktop.setPointer(c.pointer);
    rig.clock.advance(0.25);
    rig.recorder->samplePointer();
    const RecordingMetadata events = rig.events();
    ASSERT_EQ(events.cursorSamples.size(), 1u);
    EXPECT_EQ(events.cursorSamples[0], (CursorSample{0.25, c.expected, CursorKind::arrow}))
        << c.pointer.x << "," << c.pointer.y;
  }
}

TEST(EventRecorderTest, APointerDrawnIntoThePortalsPicturesMarksTheRecordingAsHavingNoTrack) {
  HandClock clock;
  ManualMainQueue main;
  auto pointer = std::make_shared<PortalPointer>();
  auto desktop = makeWaylandDesktop(
      {.xwayland = std::make_unique<FakeDesktop>(), .pointer = pointer, .hasPortal = true});
  EventRecorder recorder(CaptureFrame{kFrame}, *desktop, main, clock);
  recorder.start();
  recorder.samplePointer();
  // A pointer merely away from the screen (or no stream yet) is no embedded cursor.
  EXPECT_FALSE(recorder.metadata(1, {1920, 1080}, 2, 0).cursorEmbedded);
  pointer->setDrawnIntoPictures(true);
  recorder.samplePointer();
  const RecordingMetadata events = recorder.metadata(1, {1920, 1080}, 2, 0);
  EXPECT_TRUE(events.cursorEmbedded);
  EXPECT_TRUE(events.cursorSamples.empty());
  recorder.stop();
}

TEST(EventRecorderTest, WithThePointerDrawnIntoThePicturesClicksAreKeptWithoutAPlace) {
  HandClock clock;
  ManualMainQueue main;
  auto pointer = std::make_shared<PortalPointer>();
  pointer->setDrawnIntoPictures(true);
  // The input devices' presses, as libinput reads them: no position comes with them.
  FakeDesktop devices;
  auto desktop = makeWaylandDesktop(
      {.xwayland = std::make_unique<FakeDesktop>(),
       .pointer = pointer,
       .hasPortal = true,
       .monitorInput = [&devices](InputHandlers handlers) { return devices.monitorInput(std::move(handlers)); }});
  EventRecorder recorder(CaptureFrame{kFrame}, *desktop, main, clock);
  recorder.start();
  clock.advance(0.5);
  devices.click(ButtonEvent::left);
  clock.advance(0.25);
  devices.click(ButtonEvent::right);
  // A pointer that is merely unknown (a stream with metadata, the pointer off its monitor) still
  // gives no click at all.
  pointer->setDrawnIntoPictures(false);
  clock.advance(0.25);
  devices.click(ButtonEvent::left);
  const RecordingMetadata events = recorder.metadata(2, {1920, 1080}, 2, 0);
  recorder.stop();
  ASSERT_EQ(events.clicks.size(), 2u);
  EXPECT_DOUBLE_EQ(events.clicks[0].t, 0.5);
  EXPECT_EQ(events.clicks[0].button, MouseButton::left);
  EXPECT_DOUBLE_EQ(events.clicks[1].t, 0.75);
  EXPECT_EQ(events.clicks[1].button, MouseButton::right);
  for (const ClickEvent& click : events.clicks) {
    EXPECT_FALSE(click.isPlaced);
    EXPECT_FALSE(click.isDrag);
  }
}

TEST(EventRecorderTest, FrameUpdatesApplyToLaterSamplesAndAnAbsentPointerGivesNoSample) {
  Rig rig;
  rig.started();
  rig.desktop.setPointer(PointF{500, 250});
  rig.recorder->samplePointer();
  rig.recorder->updateFrame(CaptureFrame{{500, 250, 500, 250}});
  rig.recorder->samplePointer();
  rig.desktop.setPointer(std::nullopt);
  rig.recorder->samplePointer();
  const RecordingMetadata events = rig.events();
  ASSERT_EQ(events.cursorSamples.size(), 2u);
  EXPECT_EQ(events.cursorSamples[0].position, (UnitPoint2{0.5, 0.5}));
  EXPECT_EQ(events.cursorSamples[1].position, (UnitPoint2{0, 0}));
}

TEST(EventRecorderTest, DoubleClicksNeedBothASoonerAndANearerPress) {
  struct Case {
    double interval;
    double distance;
    bool isDoubleClick;
  };
  const Case cases[] = {{0.39, 0.019, true}, {0.4, 0.019, false}, {0.39, 0.02, false}, {0.1, 0, true}};
  for (const Case& c : cases) {
    Rig rig;
    rig.started();
    rig.button(ButtonEvent::left, true, {0, 0.5});
    rig.button(ButtonEvent::left, false, {0, 0.5});
    rig.clock.advance(c.interval);
    rig.button(ButtonEvent::left, true, {c.distance, 0.5});
    const RecordingMetadata events = rig.events();
    ASSERT_EQ(events.clicks.size(), 2u);
    EXPECT_FALSE(events.clicks[0].isDoubleClick);
    EXPECT_EQ(events.clicks[1].isDoubleClick, c.isDoubleClick) << c.interval << " s, " << c.distance;
    EXPECT_DOUBLE_EQ(events.clicks[1].t, c.interval);
  }
}

TEST(EventRecorderTest, APressReleasedLaterAndFartherBecomesADrag) {
  struct Case {
    std::uint32_t button;
    double held;
    double distance;
    bool isDrag;
  };
  const Case cases[] = {
      {ButtonEvent::left, 0.13, 0.011, true}, {ButtonEvent::left, 0.12, 0.011, false},
      {ButtonEvent::left, 0.13, 0.01, false}, {ButtonEvent::right, 0.13, 0.011, true},
      {ButtonEvent::middle, 0.5, 0.3, false},  // its own release is not observed
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.started();
    rig.button(c.button, true, {0, 0.5});
    rig.clock.advance(c.held);
    rig.button(c.button, false, {c.distance, 0.5});
    const RecordingMetadata events = rig.events();
    ASSERT_EQ(events.clicks.size(), 1u);
    const ClickEvent& click = events.clicks[0];
    EXPECT_EQ(click.isDrag, c.isDrag) << c.button << ": " << c.held << " s, " << c.distance;
    EXPECT_EQ(click.dragEnd, c.isDrag ? std::optional<double>(c.held) : std::nullopt);
  }
}

TEST(EventRecorderTest, ButtonsAreNamedAndTheWheelIsNoClick) {
  Rig rig;
  rig.started();
  for (std::uint32_t button : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    rig.button(button, true, {0.5, 0.5});
    rig.clock.advance(1);
  }
  std::vector<MouseButton> buttons;
  for (const ClickEvent& click : rig.events().clicks) buttons.push_back(click.button);
  EXPECT_EQ(buttons,
            (std::vector{MouseButton::left, MouseButton::middle, MouseButton::right, MouseButton::middle}));
}

TEST(EventRecorderTest, ClicksCarryTheApplicationInFrontAndItsWindowInUnitCoordinates) {
  Rig rig;
  // Front to back: a sliver of the editor, another application, then the editor's own window,
  // which reaches past the frame's left edge.
  rig.desktop.setWindows({
      window(10, "org.example.Editor", 42, {0, 0, 40, 400}),
      window(11, "org.example.Editor", 42, {0, 0, 400, 300}, WindowType::utility),
      window(kBrowserWindow, "org.example.Browser", 7, {0, 0, 1000, 500}),
      window(kEditorWindow, "org.example.Editor", 42, {-100, 100, 500, 250}),
  });
  rig.desktop.setActiveWindow(kEditorWindow);
  rig.started();
  rig.desktop.click(ButtonEvent::left);
  rig.desktop.failListings(DesktopError::connectionLost());
  rig.desktop.click(ButtonEvent::left);
  rig.desktop.failListings(std::nullopt);
  rig.desktop.setActiveWindow(std::nullopt);
  rig.desktop.click(ButtonEvent::left);

  const RecordingMetadata events = rig.events();
  ASSERT_EQ(events.clicks.size(), 3u);
  EXPECT_EQ(events.clicks[0].application, "org.example.Editor");
  EXPECT_EQ(events.clicks[0].windowFrame, (NormalizedRect{-0.1, 0.2, 0.5, 0.5}));
  EXPECT_EQ(events.clicks[1].application, "org.example.Editor");
  EXPECT_EQ(events.clicks[1].windowFrame, std::nullopt);
  EXPECT_EQ(events.clicks[2].application, std::nullopt);
  EXPECT_EQ(events.clicks[2].windowFrame, std::nullopt);
}

struct HeldKey {
  std::uint32_t keycode;
  std::uint32_t keysym;
  std::string name;
};
const HeldKey kShiftL{50, 0xffe1, "Shift_L"}, kControlL{37, 0xffe3, "Control_L"}, kAltL{64, 0xffe9, "Alt_L"},
    kSuperL{133, 0xffeb, "Super_L"}, kAltGr{92, 0xfe03, "ISO_Level3_Shift"},
    kModeSwitch{203, 0xff7e, "Mode_switch"};

TEST(EventRecorderTest, KeyPressesKeepShortcutsAndNamedKeysAndHideTyping) {
  struct Case {
    std::vector<HeldKey> held;
    std::uint32_t keysym;
    std::string keysymName;
    std::vector<std::string> keys;
    bool isShortcut;
  };
  const Case cases[] = {
      {{}, 'a', "a", {kBullet}, false},
      {{kShiftL}, 'a', "a", {kBullet}, false},
      {{kSuperL}, 'c', "c", {kCommand, "C"}, true},
      {{kControlL}, 'c', "c", {kControl, "C"}, true},
      {{kAltL}, 'x', "x", {kOption, "X"}, true},
      {{kShiftL}, 0xff09, "Tab", {kShift, "\u21E5"}, true},
      {{}, 0xff0d, "Return", {"\u21A9"}, false},
      {{}, 0xff1b, "Escape", {"esc"}, false},
      {{kShiftL, kControlL}, 0xff51, "Left", {kControl, kShift, "\u2190"}, true},
      // AltGr picks another character of the key: typing, never ⌥.
      {{kAltGr}, 'e', "e", {kBullet}, false},
      {{kModeSwitch}, 'e', "e", {kBullet}, false},
      {{kAltGr}, 0xff0d, "Return", {"\u21A9"}, false},
      {{kAltGr, kControlL}, 'q', "q", {kControl, "Q"}, true},
      // A key without a character.
      {{kControlL}, 0, "", {kControl, "?"}, true},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.started();
    for (const HeldKey& k : c.held) rig.key(k.keycode, k.keysym, k.name, true);
    rig.key(30, c.keysym, c.keysymName, true);
    rig.key(30, c.keysym, c.keysymName, false);
    const RecordingMetadata events = rig.events();
    ASSERT_EQ(events.keystrokes.size(), 1u) << c.keysymName;
    EXPECT_EQ(events.keystrokes[0].keys, c.keys) << c.keysymName;
    EXPECT_EQ(events.keystrokes[0].isShortcut, c.isShortcut) << c.keysymName;
    EXPECT_EQ(events.keystrokes[0].application, "org.example.Editor");
  }
}

TEST(EventRecorderTest, TheRecordersOwnKeysAreNoPartOfTheDemo) {
  struct Case {
    std::vector<HeldKey> held;
    std::uint32_t keysym;
    bool recorded;
  };
  const Case cases[] = {
      {{kControlL, kShiftL}, '1', false},  // pause and resume
      {{kShiftL, kControlL}, '2', false},  // stop, the modifiers pressed the other way round
      {{kControlL, kShiftL}, '3', true},
      {{kControlL}, '1', true},
      {{kControlL, kShiftL, kAltL}, '1', true},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.started();
    for (const HeldKey& k : c.held) rig.key(k.keycode, k.keysym, k.name, true);
    rig.key(10, c.keysym, std::string(1, static_cast<char>(c.keysym)), true);
    EXPECT_EQ(rig.events().keystrokes.size(), c.recorded ? 1u : 0u)
        << static_cast<char>(c.keysym) << " with " << c.held.size() << " modifiers";
  }

  // Keys that go to one of Vexmara's own windows (the bar, a picker) are the recorder's as well.
  Rig rig;
  WindowInfo bar = window(77, "vexmara", 1, {0, 450, 300, 50});
  bar.isProtected = true;
  rig.desktop.setWindows({bar});
  rig.desktop.setActiveWindow(77);
  rig.started();
  rig.key(kControlL.keycode, kControlL.keysym, kControlL.name, true);
  rig.key(54, 'c', "c", true);
  EXPECT_TRUE(rig.events().keystrokes.empty());
}

TEST(EventRecorderTest, PressesOutsideTheRecordedAreaAreNoClicks) {
  Rig rig(RectF{100, 50, 800, 400});
  rig.started();
  rig.desktop.setPointer(PointF{20, 10});  // left of and above the area
  rig.desktop.send(ButtonEvent{.button = ButtonEvent::left, .isPress = true});
  rig.desktop.setPointer(PointF{500, 250});
  rig.clock.advance(0.5);
  rig.desktop.send(ButtonEvent{.button = ButtonEvent::left, .isPress = false});
  EXPECT_TRUE(rig.events().clicks.empty());

  // One on its very edge counts, and a drag that leaves the area still ends where it is released.
  rig.desktop.setPointer(PointF{100, 250});
  rig.desktop.send(ButtonEvent{.button = ButtonEvent::left, .isPress = true});
  rig.clock.advance(0.5);
  rig.desktop.setPointer(PointF{1200, 250});
  rig.desktop.send(ButtonEvent{.button = ButtonEvent::left, .isPress = false});
  const RecordingMetadata events = rig.events();
  ASSERT_EQ(events.clicks.size(), 1u);
  EXPECT_EQ(events.clicks[0].position, (UnitPoint2{0, 0.5}));
  EXPECT_TRUE(events.clicks[0].isDrag);
}

TEST(EventRecorderTest, ModifiersAloneRecordNothingAndCountOnlyWhileHeld) {
  Rig rig;
  rig.started();
  rig.key(kControlL.keycode, kControlL.keysym, kControlL.name, true);
  rig.key(kAltGr.keycode, kAltGr.keysym, kAltGr.name, true);
  rig.key(kAltGr.keycode, kAltGr.keysym, kAltGr.name, false);
  EXPECT_TRUE(rig.events().keystrokes.empty());

  rig.key(54, 'c', "c", true);
  rig.key(kControlL.keycode, kControlL.keysym, kControlL.name, false);
  rig.key(54, 'c', "c", true);
  const RecordingMetadata events = rig.events();
  ASSERT_EQ(events.keystrokes.size(), 2u);
  EXPECT_EQ(events.keystrokes[0].keys, (std::vector{kControl, std::string("C")}));
  EXPECT_EQ(events.keystrokes[1].keys, std::vector{kBullet});
}

TEST(EventRecorderTest, PausesHoldTheEventClockAndRecordNothing) {
  Rig rig;
  rig.started();
  rig.clock.advance(1);
  rig.recorder->pause();
  rig.recorder->pause();  // a second pause keeps the first one's start
  rig.clock.advance(5);
  rig.recorder->samplePointer();
  rig.desktop.click(ButtonEvent::left);
  rig.key(38, 'a', "a", true);
  // A modifier pressed during the pause still counts once recording goes on.
  rig.key(kControlL.keycode, kControlL.keysym, kControlL.name, true);
  rig.recorder->resume();
  rig.recorder->resume();
  rig.clock.advance(1);
  rig.recorder->samplePointer();
  rig.desktop.click(ButtonEvent::left);
  rig.key(54, 'c', "c", true);

  const RecordingMetadata events = rig.events();
  ASSERT_EQ(events.cursorSamples.size(), 1u);
  EXPECT_DOUBLE_EQ(events.cursorSamples[0].t, 2);
  ASSERT_EQ(events.clicks.size(), 1u);
  EXPECT_DOUBLE_EQ(events.clicks[0].t, 2);
  ASSERT_EQ(events.keystrokes.size(), 1u);
  EXPECT_DOUBLE_EQ(events.keystrokes[0].t, 2);
  EXPECT_TRUE(events.keystrokes[0].isShortcut);
}

TEST(EventRecorderTest, FocusSpansFollowTheActiveWindowsApplication) {
  Rig rig;
  rig.started();  // the editor is noted at 0
  rig.clock.advance(1);
  rig.recorder->noteFrontmostApplication();  // still the editor: one span
  rig.desktop.setActiveWindow(kBrowserWindow);
  rig.clock.advance(1);
  rig.recorder->noteFrontmostApplication();
  // An application without an identifier, or none at all, does not end the browser's span.
  rig.desktop.setActiveWindow(kNamelessWindow);
  rig.clock.advance(1);
  rig.recorder->noteFrontmostApplication();
  rig.desktop.setActiveWindow(std::nullopt);
  rig.recorder->noteFrontmostApplication();
  rig.clock.advance(1);
  rig.recorder->stop();

  const RecordingMetadata events = rig.events();
  EXPECT_EQ(events.appSpans,
            (std::vector<AppFocusSpan>{{0, 2, "org.example.Editor", "org.example.Editor app"},
                                       {2, 2, "org.example.Browser", "org.example.Browser app"}}));
}

TEST(EventRecorderTest, AnApplicationWithoutANameIsNamedByItsIdentifier) {
  Rig rig;
  WindowInfo bare = window(20, "org.example.Bare", 5, {0, 0, 100, 100});
  bare.applicationName.reset();
  rig.desktop.setWindows({bare});
  rig.desktop.setActiveWindow(20);
  rig.started();
  rig.clock.advance(1);
  rig.recorder->stop();
  ASSERT_EQ(rig.events().appSpans.size(), 1u);
  EXPECT_EQ(rig.events().appSpans[0].name, "org.example.Bare");
}

TEST(EventRecorderTest, EveryFifteenthSamplePollsTheApplicationInFrontOnTheMainQueue) {
  Rig rig;
  rig.started();
  rig.desktop.setActiveWindow(kBrowserWindow);
  for (int i = 0; i < 14; ++i) rig.recorder->samplePointer();
  EXPECT_EQ(rig.main.pendingCount(), 0u);
  rig.recorder->samplePointer();
  ASSERT_EQ(rig.main.pendingCount(), 1u);
  rig.clock.advance(0.25);
  rig.main.runPending();
  rig.recorder->stop();
  const RecordingMetadata events = rig.events();
  ASSERT_EQ(events.appSpans.size(), 2u);
  EXPECT_EQ(events.appSpans[1], (AppFocusSpan{0.25, 0, "org.example.Browser", "org.example.Browser app"}));

  // A poll queued before the recorder went away finds nothing to do.
  Rig gone;
  gone.started();
  for (int i = 0; i < 15; ++i) gone.recorder->samplePointer();
  gone.recorder.reset();
  EXPECT_EQ(gone.main.runPending(), 1u);
}

TEST(EventRecorderTest, StoppingDuringAPauseClosesTheSpanAtThePausesStart) {
  Rig rig;
  rig.started();
  rig.clock.advance(2);
  rig.recorder->pause();
  rig.clock.advance(5);
  rig.recorder->stop();
  EXPECT_EQ(rig.events().appSpans,
            (std::vector<AppFocusSpan>{{0, 2, "org.example.Editor", "org.example.Editor app"}}));
}

TEST(EventRecorderTest, StopEndsInputAndKeepsTheEvents) {
  Rig rig;
  rig.started();
  EXPECT_TRUE(rig.recorder->keyboardAvailable());
  EXPECT_EQ(rig.desktop.liveMonitors(), 1u);
  rig.recorder->start();  // already running: nothing new
  EXPECT_EQ(rig.desktop.liveMonitors(), 1u);
  rig.desktop.click(ButtonEvent::left);
  rig.clock.advance(1);
  rig.recorder->stop();
  EXPECT_FALSE(rig.recorder->isRunning());
  EXPECT_EQ(rig.desktop.liveMonitors(), 0u);
  rig.recorder->samplePointer();
  rig.recorder->handleButton(ButtonEvent{.button = ButtonEvent::left, .isPress = true});
  rig.recorder->noteFrontmostApplication();
  rig.recorder->stop();
  const RecordingMetadata events = rig.events();
  EXPECT_EQ(events.clicks.size(), 1u);
  EXPECT_TRUE(events.cursorSamples.empty());
  EXPECT_EQ(events.appSpans.size(), 1u);
}

TEST(EventRecorderTest, WithoutAnInputMonitorNoKeysAreRecordedAndTheKeyboardIsUnavailable) {
  Rig failing;
  failing.desktop.failMonitoring(DesktopError::extensionMissing("XInputExtension 2.0"));
  failing.started();
  EXPECT_FALSE(failing.recorder->keyboardAvailable());
  failing.key(38, 'a', "a", true);
  EXPECT_TRUE(failing.events().keystrokes.empty());
  EXPECT_TRUE(failing.recorder->isRunning());

  Rig noRawInput;
  noRawInput.desktop.setRawInput(false);
  noRawInput.started();
  EXPECT_FALSE(noRawInput.recorder->keyboardAvailable());
}

TEST(EventRecorderTest, MetadataMovesEventsOntoTheVideoAndClosesTheOpenSpanAtItsEnd) {
  Rig rig;
  rig.started();
  rig.clock.advance(1);
  rig.recorder->samplePointer();
  rig.desktop.click(ButtonEvent::left);
  rig.clock.advance(3);
  rig.recorder->samplePointer();
  const RecordingMetadata metadata = rig.recorder->metadata(2, {3024, 1964}, 2, 1);
  EXPECT_EQ(metadata.duration, 2);
  EXPECT_EQ(metadata.captureSize, (Size2{3024, 1964}));
  EXPECT_EQ(metadata.scaleFactor, 2);
  ASSERT_EQ(metadata.cursorSamples.size(), 1u);  // the sample at 4 lies past the video's end
  EXPECT_DOUBLE_EQ(metadata.cursorSamples[0].t, 0);
  ASSERT_EQ(metadata.clicks.size(), 1u);
  EXPECT_EQ(metadata.appSpans,
            (std::vector<AppFocusSpan>{{0, 2, "org.example.Editor", "org.example.Editor app"}}));
  // The recorder keeps its span open.
  EXPECT_EQ(rig.recorder->metadata(10, {1, 1}, 1, 0).appSpans[0].duration, 10);
}

template <typename Done>
bool eventually(Done done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

TEST(EventRecorderTest, TheTimerSamplesAtOnceAndThenEverySixtiethOfASecond) {
  ManualClock clock(0ns);
  FakeDesktop desktop;
  ManualMainQueue main;
  desktop.setPointer(PointF{250, 125});
  EventRecorder recorder(CaptureFrame{kFrame}, desktop, main, clock);
  recorder.start();
  EXPECT_EQ(recorder.startHostTime(), 0);
  const auto samples = [&] { return recorder.metadata(1000, {}, 1, 0).cursorSamples; };
  ASSERT_TRUE(eventually([&] { return samples().size() == 1; }));
  for (std::size_t n = 2; n <= 4; ++n) {
    // The clock moves once the timer sleeps again: moved before it has set its next tick, the tick
    // counts as one that fell due while it ran, and is skipped.
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(EventRecorder::sampleInterval);
    ASSERT_TRUE(eventually([&] { return samples().size() == n; })) << n;
  }
  recorder.stop();
  const auto recorded = samples();
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    EXPECT_NEAR(recorded[i].t, static_cast<double>(i) / 60, 1e-8);
    EXPECT_EQ(recorded[i].position, (UnitPoint2{0.25, 0.25}));
  }
  // Nothing waits on the clock any more, so nothing can sample, however far it moves.
  clock.advance(1s);
  EXPECT_FALSE(clock.waitForSleepers(1, 0ms));
  EXPECT_EQ(samples().size(), recorded.size());
}

}  // namespace
}  // namespace vx
