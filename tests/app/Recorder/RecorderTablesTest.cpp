// The recorder's rules as tables: launch picks, the picking keys, the bar's texts by state, the
// device items by permission, the bar's fitting to its content, and the settings' choices.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "app/Recorder/DeviceItemState.h"
#include "app/Recorder/LaunchPick.h"
#include "app/Recorder/PickingKeys.h"
#include "app/Recorder/RecorderBarRow.h"
#include "app/Recorder/RecorderBarState.h"
#include "app/Recorder/RecorderSettingsState.h"
#include "app/Recorder/RecorderText.h"
#include "app/Recorder/RecordingFaultTexts.h"
#include "app/Recorder/RecordingPanelsState.h"

namespace vx::RecorderTablesTests {
namespace {

std::optional<LaunchPick> parsed(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "/usr/bin/vexmara");
  return LaunchPicks::parse(arguments);
}

TEST(LaunchPicks, KindsAndDetails) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<PickMode> kind;
    std::optional<std::string> detail;
  };
  const std::vector<Case> cases = {
      {{"--pick", "display"}, PickMode::display, std::nullopt},
      {{"--pick", "window:front"}, PickMode::window, "front"},
      {{"--pick", "area:10,20,300,200"}, PickMode::area, "10,20,300,200"},
      {{"--pick", "area:"}, PickMode::area, std::nullopt},
      {{"--pick", "Display"}, std::nullopt, std::nullopt},
      {{"--pick", ""}, std::nullopt, std::nullopt},
      {{"--pick", ":front"}, std::nullopt, std::nullopt},
      {{"--pick"}, std::nullopt, std::nullopt},
      {{"--autostart"}, std::nullopt, std::nullopt},
      {{"--pick", "screen"}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto pick = parsed(c.arguments);
    ASSERT_EQ(pick.has_value(), c.kind.has_value()) << c.arguments.back();
    if (!pick) continue;
    EXPECT_EQ(pick->kind, *c.kind) << c.arguments.back();
    EXPECT_EQ(pick->detail, c.detail) << c.arguments.back();
  }
  EXPECT_TRUE(parsed({"--pick", "window:front"})->picksFrontWindow());
  EXPECT_FALSE(parsed({"--pick", "window:back"})->picksFrontWindow());
}

TEST(LaunchPicks, AreaNumbersMustBeFourFiniteWithASize) {
  const std::vector<std::pair<std::string, std::optional<RectF>>> cases = {
      {"area:0,0,1280,720", RectF{0, 0, 1280, 720}},
      {"area:10,,20,300,200", RectF{10, 20, 300, 200}},
      {"area:10.5,20,300.25,200", RectF{10.5, 20, 300.25, 200}},
      {"area:10,20,300", std::nullopt},
      {"area:a,b,c,d", std::nullopt},
      {"area:10,x,20,300,200", RectF{10, 20, 300, 200}},
      {"area:10,20,0,200", std::nullopt},
      {"area:10,20,-5,200", std::nullopt},
      {"area:10,20,inf,200", std::nullopt},
      {"area:nan,20,300,200", std::nullopt},
      {"area: 10,20,300,200", std::nullopt},
      {"area", std::nullopt},
  };
  for (const auto& [value, area] : cases) {
    const auto pick = parsed({"--pick", value});
    ASSERT_TRUE(pick) << value;
    EXPECT_EQ(pick->area(), area) << value;
  }
}

TEST(LaunchPicks, AspectByNameOrRawValueExactly) {
  const std::vector<std::pair<std::string, std::optional<AspectLock>>> cases = {
      {"16:9", AspectLock::widescreen}, {"widescreen", AspectLock::widescreen},
      {"Widescreen", std::nullopt},     {"4:5", AspectLock::portrait},
      {"Free", AspectLock::free},       {"classic", AspectLock::classic},
      {"4:3 ", std::nullopt},
  };
  for (const auto& [value, lock] : cases) {
    EXPECT_EQ(parsed({"--pick", "display", "--aspect", value})->aspect, lock) << value;
  }
}

TEST(LaunchPicks, AutostopIsFiniteNotNegativeAndAtMostADay) {
  const double day = LaunchPick::kLongestAutostopSeconds;
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {
      {"5", 5.0},           {"2.5", 2.5},          {"0", 0.0},
      {"-1", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
      {"1e300", day},       {"90000", day},        {"five", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [value, seconds] : cases) {
    const auto pick = parsed({"--pick", "window:front", "--autostart", "--autostop", value});
    EXPECT_TRUE(pick->autostart);
    EXPECT_EQ(pick->autostopSeconds, seconds) << value;
  }
  // Without --autostart the stop means nothing.
  const auto alone = parsed({"--pick", "display", "--autostop", "5"});
  EXPECT_FALSE(alone->autostart);
  EXPECT_EQ(alone->autostopSeconds, std::nullopt);
  // A flag, wherever it stands; --pick last has no value.
  EXPECT_TRUE(parsed({"--autostart", "--pick", "display"})->autostart);
  EXPECT_FALSE(parsed({"--autostart", "--pick"}));
}

TEST(PickingKeys, XKeycodesBecomeTheirOwnCodesWithoutCollisions) {
  const std::vector<std::pair<std::uint32_t, std::optional<int>>> cases = {
      {36, 36},   // Return
      {104, 76},  // keypad Enter
      {9, 53},    // Escape
      {10, 18},
      {11, 19},
      {12, 20},
      {13, 21},
      {14, 23},
      {15, 22},            // 1 … 6
      {22, std::nullopt},  // BackSpace, not the digit 6
      {16, std::nullopt},  // 7
      {87, std::nullopt},  // keypad 1
      {50, std::nullopt},  // Shift
      {37, std::nullopt},  // Control
  };
  for (const auto& [x, code] : cases) EXPECT_EQ(PickingKeys::keyCode(x), code) << x;
}

TEST(PickingKeys, WhatAPressDoesByModeAndModifier) {
  using Action = PickingKeys::Outcome::Action;
  struct Case {
    std::optional<PickMode> mode;
    std::uint32_t x;
    bool ctrl;
    Action action;
    AspectLock lock = AspectLock::free;
  };
  const std::vector<Case> cases = {
      {PickMode::area, 36, false, Action::start},
      {PickMode::display, 104, false, Action::start},
      {PickMode::window, 9, false, Action::cancel},
      {std::nullopt, 36, false, Action::passOn},
      {std::nullopt, 9, false, Action::passOn},
      {PickMode::area, 14, false, Action::chooseLock, AspectLock::portrait},
      {PickMode::area, 15, false, Action::chooseLock, AspectLock::classic},
      {PickMode::area, 10, false, Action::chooseLock, AspectLock::free},
      {PickMode::area, 11, false, Action::chooseLock, AspectLock::widescreen},
      // Shift changes nothing: the keycode is the key's.
      {PickMode::area, 12, false, Action::chooseLock, AspectLock::vertical},
      {PickMode::area, 14, true, Action::passOn},
      {PickMode::area, 36, true, Action::start},
      {PickMode::display, 14, false, Action::passOn},
      {PickMode::window, 10, false, Action::passOn},
      {PickMode::area, 22, false, Action::passOn},
      {PickMode::area, 87, false, Action::passOn},
  };
  for (const Case& c : cases) {
    const auto outcome = PickingKeys::outcome(c.mode, PickingKeys::keyCode(c.x), c.ctrl);
    EXPECT_EQ(outcome.action, c.action) << c.x;
    if (c.action == Action::chooseLock) {
      EXPECT_EQ(outcome.lock, c.lock) << c.x;
    }
  }
}

RecorderBarInputs barInputs(CaptureState state) {
  RecorderBarInputs in;
  in.captureState = state;
  in.permissionStatus = {{Permission::screenRecording, PermissionStatus::granted},
                         {Permission::microphone, PermissionStatus::granted},
                         {Permission::camera, PermissionStatus::granted}};
  return in;
}

TEST(RecorderBarStates, TheSpringStartsAtRestOvershootsBarelyAndSettlesInTime) {
  using RecorderBarStates::spring;
  EXPECT_EQ(spring(0), 0);
  EXPECT_EQ(spring(-1), 0);
  EXPECT_EQ(spring(RecorderBarStates::kBarSpringSeconds), 1);
  EXPECT_EQ(spring(5), 1);
  EXPECT_EQ(spring(std::nan("")), 1);
  double previous = 0, highest = 0;
  bool rises = true;
  for (double t = 0.001; t < RecorderBarStates::kBarSpringSeconds; t += 0.001) {
    const double v = spring(t);
    if (v < 1 && v < previous - 1e-12) rises = false;
    highest = std::max(highest, v);
    previous = v;
  }
  // Damping 0.85 overshoots by e^(-π·0.85/√(1-0.85²)), about 0.6 %; below 1 the motion only rises.
  EXPECT_TRUE(rises);
  EXPECT_GT(highest, 1.005);
  EXPECT_LT(highest, 1.007);
  // Half the way is gone within a tenth of a second, and the end joins the rest without a jump.
  EXPECT_GT(spring(0.1), 0.5);
  EXPECT_NEAR(spring(RecorderBarStates::kBarSpringSeconds - 1e-9), 1, 1e-3);
}

TEST(RecorderBarStates, LayoutAndTextsByCaptureState) {
  using Layout = RecorderBarState::Layout;
  EXPECT_EQ(RecorderBarStates::state(barInputs(CaptureState::idle())).layout, Layout::idle);
  EXPECT_EQ(RecorderBarStates::state(barInputs(CaptureState::finishing())).layout, Layout::finishing);
  for (int n : {3, 2, 1}) {
    const auto s = RecorderBarStates::state(barInputs(CaptureState::countdown(n)));
    EXPECT_EQ(s.layout, Layout::countdown);
    EXPECT_EQ(s.countdownText, "Starting in " + std::to_string(n) + "…");
  }
  // Past its countdown (or with none) the start shows the recording's row before the state says so.
  for (const CaptureState state : {CaptureState::countdown(1), CaptureState::idle()}) {
    auto over = barInputs(state);
    over.countdownOver = true;
    EXPECT_EQ(RecorderBarStates::state(over).layout, Layout::recording);
  }

  auto in = barInputs(CaptureState::recording());
  const std::vector<std::pair<double, std::string>> times = {{59.9, "0:59"}, {61, "1:01"}, {3600, "1:00:00"}};
  for (const auto& [seconds, text] : times) {
    in.recordingDuration = seconds;
    EXPECT_EQ(RecorderBarStates::state(in).elapsed, text) << seconds;
  }
  auto recording = RecorderBarStates::state(in);
  EXPECT_EQ(recording.layout, Layout::recording);
  EXPECT_FALSE(recording.isPaused);
  EXPECT_EQ(recording.startedByLine, std::nullopt);
  EXPECT_EQ(recording.pause.title, "Pause");
  EXPECT_EQ(recording.pause.icon, "pause.fill");
  EXPECT_EQ(recording.pause.tooltip(), "Ctrl+Shift+1");
  EXPECT_EQ(recording.stop.tooltip(), "Ctrl+Shift+2");
  EXPECT_EQ(recording.stop.tint, BarTint::recording);
  EXPECT_EQ(recording.discard.tooltip(), "") << "no tooltip that only repeats the label";

  in.captureState = CaptureState::paused();
  in.recordingStartedBy = "Claude";
  const auto paused = RecorderBarStates::state(in);
  EXPECT_TRUE(paused.isPaused);
  EXPECT_EQ(paused.pause.title, "Resume");
  EXPECT_EQ(paused.pause.icon, "play.fill");
  EXPECT_EQ(paused.startedByLine, "Recording started by Claude");
  in.confirmsDiscard = true;
  EXPECT_TRUE(RecorderBarStates::state(in).confirmsDiscard);
}

TEST(RecorderBarStates, TheAgentsNameIsPlainTextOfAtMost64Characters) {
  auto in = barInputs(CaptureState::recording());
  in.recordingStartedBy = "Cla\u202Eude\n\x07";
  EXPECT_EQ(RecorderBarStates::state(in).startedByLine, "Recording started by Claude");
  in.recordingStartedBy = std::string(70, 'a');
  EXPECT_EQ(RecorderBarStates::state(in).startedByLine, "Recording started by " + std::string(64, 'a'));
  // Characters, not bytes: 70 e-acute are cut to 64 of them.
  std::string accents;
  for (int i = 0; i < 70; ++i) accents += "e\u0301";
  EXPECT_EQ(RecorderText::agentName(accents).size(), 64u * 3);
}

TEST(RecordingFaultTexts, TheBarLineAndTheNoticeNameWhatWasLostAndWhen) {
  using Kind = RecordingFault::Kind;
  struct Row {
    std::vector<RecordingFault> faults;
    std::optional<std::string> line;
    std::optional<Notice> notice;
    // The stop could not finish the recording on the disk: it waits there to be recovered.
    bool kept = false;
  };
  const std::vector<Row> rows = {
      {{}, std::nullopt, std::nullopt},
      {{{Kind::microphoneLost, 8.4}},
       "Mic lost at 0:08",
       Notice{"Microphone lost",
              "The microphone stopped at 0:08. The recording goes on with the picture; what it recorded "
              "until then is kept."}},
      // The sound server takes both with it, told in one notice at the first one's time.
      {{{Kind::microphoneLost, 8.4}, {Kind::systemAudioLost, 8.5}},
       "Mic and system audio lost at 0:08",
       Notice{"Microphone and system audio lost",
              "The microphone and system audio stopped at 0:08. The recording goes on with the picture; "
              "what they recorded until then is kept."}},
      {{{Kind::cameraLost, 75}, {Kind::microphoneLost, 80}, {Kind::systemAudioLost, 80}},
       "Camera, Mic and system audio lost at 1:15",
       Notice{"Camera, microphone and system audio lost",
              "The camera, microphone and system audio stopped at 1:15. The recording goes on with the "
              "picture; what they recorded until then is kept."}},
      // A full disk ended the recording: it alone is said.
      {{{Kind::microphoneLost, 3}, {Kind::diskFull, 48.7}},
       "Disk full at 0:48",
       Notice{"Disk full",
              "There is no room left on the disk, so the recording stopped at 0:48. What was recorded until "
              "then is kept."}},
      // A disk turned read-only ended it: the microphone that stopped with it is not the cause.
      {{{Kind::microphoneLost, 8.2}, {Kind::diskReadOnly, 8.4}},
       "Disk read-only at 0:08",
       Notice{"Disk read-only",
              "The disk became read-only, so the recording stopped at 0:08. What reached the disk until then "
              "is kept."}},
      // The one alert of a stop that could not finish says what is kept and how it comes back.
      {{{Kind::diskReadOnly, 8.4}},
       "Disk read-only at 0:08",
       Notice{"Disk read-only",
              "The disk became read-only, so the recording stopped at 0:08. What reached the disk until then "
              "is kept: once the disk can be written again, recover it from the home window."},
       true},
      {{{Kind::microphoneLost, 3}, {Kind::diskFull, 48.7}},
       "Disk full at 0:48",
       Notice{"Disk full",
              "There is no room left on the disk, so the recording stopped at 0:48. What was recorded until "
              "then is kept: make room on the disk, then recover it from the home window."},
       true},
      // System audio that never started recorded nothing to keep; it is said apart from the losses.
      {{{Kind::systemAudioUnavailable, 0}},
       "No system audio",
       Notice{"No system audio",
              "System audio couldn't start, so the recording goes on without the computer's sound."}},
      {{{Kind::systemAudioUnavailable, 0}, {Kind::microphoneLost, 8.4}},
       "Mic lost at 0:08",
       Notice{"Microphone lost",
              "The microphone stopped at 0:08. The recording goes on with the picture; what it recorded "
              "until then is kept. System audio couldn't start, so the recording goes on without the "
              "computer's sound."}},
      // Without the input devices neither clicks nor keys come, said as the recording starts.
      {{{Kind::inputUnavailable, 0}},
       "No clicks or keys",
       Notice{"No clicks or keys",
              "Clicks and keystrokes aren't being recorded. Turn on Accessibility in Vexmara's Settings to "
              "capture them."}},
      {{{Kind::inputUnavailable, 0}, {Kind::systemAudioUnavailable, 0}},
       "No system audio",
       Notice{"No system audio",
              "System audio couldn't start, so the recording goes on without the computer's sound. Clicks "
              "and keystrokes aren't being recorded. Turn on Accessibility in Vexmara's Settings to capture "
              "them."}},
      // A desktop that offered the pointer beside the pictures and never sent it.
      {{{Kind::pointerDrawnIn, 0}},
       "Pointer drawn in",
       Notice{"Pointer drawn in",
              "The desktop didn't say where the pointer is, so it is drawn into the picture and no zoom can "
              "follow it."}},
      {{{Kind::inputUnavailable, 0}, {Kind::pointerDrawnIn, 0}},
       "No clicks or keys",
       Notice{"No clicks or keys",
              "Clicks and keystrokes aren't being recorded. Turn on Accessibility in Vexmara's Settings to "
              "capture them. The desktop didn't say where the pointer is, so it is drawn into the picture "
              "and no zoom can follow it."}},
      {{{Kind::inputUnavailable, 0}, {Kind::cameraLost, 75}},
       "Camera lost at 1:15",
       Notice{"Camera lost",
              "The camera stopped at 1:15. The recording goes on with the picture; what it recorded until "
              "then is kept. Clicks and keystrokes aren't being recorded. Turn on Accessibility in "
              "Vexmara's Settings to capture them."}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line.value_or("none"));
    EXPECT_EQ(RecordingFaultTexts::barLine(row.faults), row.line);
    EXPECT_EQ(RecordingFaultTexts::notice(row.faults, row.kept), row.notice);
    // The bar shows its line beside the time while recording, before "Paused".
    auto in = barInputs(CaptureState::paused());
    in.recordingFaults = row.faults;
    const RecorderBarState state = RecorderBarStates::state(in);
    EXPECT_EQ(state.faultLine, row.line);
    const auto parts = RecorderBarRows::parts(state);
    const bool shown = std::ranges::find(parts, BarPart::fault) != parts.end();
    EXPECT_EQ(shown, row.line.has_value());
    if (shown) {
      EXPECT_EQ(*(std::ranges::find(parts, BarPart::fault) + 1), BarPart::paused);
    }
  }
}

TEST(RecorderBarStates, TheRecordingRowShowsTheLevelOfARecordedAllowedMicrophone) {
  struct Case {
    const char* name;
    CaptureState state;
    bool capturesMicrophone;
    PermissionStatus microphone;
    bool inPicture;
    bool shows;
  };
  const std::vector<Case> cases = {
      {"recording the microphone", CaptureState::recording(), true, PermissionStatus::granted, false, true},
      {"paused: the row stays as it was", CaptureState::paused(), true, PermissionStatus::granted, false, true},
      {"the microphone off", CaptureState::recording(), false, PermissionStatus::granted, false, false},
      {"the microphone refused", CaptureState::recording(), true, PermissionStatus::denied, false, false},
      {"the bar in the recorded picture", CaptureState::recording(), true, PermissionStatus::granted, true,
       false},
      {"idle: the microphone item has its own meter", CaptureState::idle(), true, PermissionStatus::granted,
       false, false},
      {"counting down", CaptureState::countdown(3), true, PermissionStatus::granted, false, false},
  };
  for (const Case& c : cases) {
    auto in = barInputs(c.state);
    in.recordConfig.capturesMicrophone = c.capturesMicrophone;
    in.permissionStatus[Permission::microphone] = c.microphone;
    in.barInRecordedPicture = c.inPicture;
    EXPECT_EQ(RecorderBarStates::state(in).showsMicLevel, c.shows) << c.name;
  }
}

// A tooltip stands above the bar, centred on its item, so that it covers no label beside it.
TEST(RecorderBarStates, TooltipsStandAboveTheBar) {
  const RectF screen{0, 0, 1920, 1080};
  const RectF bar{700, 990, 520, 56};
  const SizeF tip{120, 24};
  const struct {
    const char* name;
    RectF item, bar;
    PointF origin;
  } cases[] = {
      {"above the bar, centred on the item", {1000, 996, 48, 44}, bar, {964, 960}},
      {"kept on the screen at its edge", {0, 996, 48, 44}, {0, 990, 520, 56}, {0, 960}},
      {"below a bar at the screen's top", {1000, 6, 48, 44}, {700, 0, 520, 56}, {964, 62}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RecorderBarStates::toolTipOrigin(c.item, c.bar, tip, screen), c.origin) << c.name;
}

TEST(RecorderBarStates, IdleItemsFollowThePickingAndTheSettings) {
  auto in = barInputs(CaptureState::idle());
  in.pickMode = PickMode::window;
  in.recordConfig.capturesSystemAudio = false;
  in.showsSettings = true;
  const auto s = RecorderBarStates::state(in);
  EXPECT_FALSE(s.display.isActive);
  EXPECT_TRUE(s.window.isActive);
  EXPECT_FALSE(s.area.isActive);
  EXPECT_EQ(s.display.tooltip(), "") << "no tooltip that only repeats the label";
  EXPECT_EQ(s.display.accessibilityValue(), "");
  EXPECT_EQ(s.audio.icon, "speaker.slash");
  EXPECT_TRUE(s.audio.isDimmed);
  EXPECT_EQ(s.audio.tooltip(), "System audio");
  EXPECT_EQ(s.audio.accessibilityValue(), "Off");
  EXPECT_TRUE(s.settings.isActive);
  in.recordConfig.capturesSystemAudio = true;
  EXPECT_EQ(RecorderBarStates::state(in).audio.icon, "speaker.wave.2.fill");
  EXPECT_EQ(RecorderBarStates::state(in).audio.tooltip(), "System audio");
  // The microphone, on by default, carries the meter; the camera, off, does not.
  EXPECT_TRUE(s.microphone.showsMeter);
  EXPECT_EQ(s.microphone.item.icon, "mic.fill");
  EXPECT_EQ(s.camera.item.icon, "video.slash");
  EXPECT_FALSE(s.camera.showsMeter);
  // On Wayland the portal's dialog does the choosing, and the two items say so.
  in.choosesInPortal = true;
  const auto portal = RecorderBarStates::state(in);
  EXPECT_EQ(portal.display.tooltip(), "Chosen in your desktop's screen-sharing dialog");
  EXPECT_EQ(portal.window.tooltip(),
            "Your desktop's screen-sharing dialog offers whole screens only: the screen is recorded");
  EXPECT_EQ(portal.area.tooltip(), "");
  in.portalOffersWindows = true;
  EXPECT_EQ(RecorderBarStates::state(in).window.tooltip(), "Chosen in your desktop's screen-sharing dialog");
}

TEST(RecorderBarStates, StandsAsideOnlyWhileAPortalMonitorStreamRecords) {
  const auto display = CaptureTarget::display(1);
  const auto area = CaptureTarget::region(1, {100, 100, 400, 300});
  const auto window = CaptureTarget::window(7);
  struct Case {
    CaptureState state;
    std::optional<CaptureTarget> target;
    bool portal;
    bool aside;
  };
  const std::vector<Case> cases = {
      {CaptureState::recording(), display, true, true},
      {CaptureState::recording(), area, true, true},
      // A window's stream holds that window alone; X11 leaves our windows out of every grab.
      {CaptureState::recording(), window, true, false},
      {CaptureState::recording(), display, false, false},
      {CaptureState::recording(), area, false, false},
      // Back to resume, to count down (no picture is kept yet), to show the preparing strip.
      {CaptureState::paused(), display, true, false},
      {CaptureState::countdown(3), display, true, false},
      {CaptureState::finishing(), display, true, false},
      {CaptureState::idle(), display, true, false},
      {CaptureState::recording(), std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecorderBarStates::standsAside(c.state, c.target, c.portal, true), c.aside)
        << static_cast<int>(c.state.kind()) << " portal " << c.portal;
    // With nothing else to stop the recording (no tray, no indicator of the desktop's) the bar is
    // the one way to stop: it stays.
    EXPECT_FALSE(RecorderBarStates::standsAside(c.state, c.target, c.portal, false));
  }
}

TEST(RecorderBarStates, TheFirstCountdownSaysHowThisDesktopStopsARecording) {
  struct Case {
    bool says, indicator, frontOnly;
    std::optional<std::string> note;
  };
  const std::vector<Case> cases = {
      {true, true, true, RecorderBarState::kIndicatorStopNote},
      {true, true, false, RecorderBarState::kIndicatorStopNote},
      {true, false, true, RecorderBarState::kFrontOnlyShortcutsNote},
      {true, false, false, std::nullopt},
      {false, true, true, std::nullopt},
  };
  for (const Case& c : cases) {
    RecorderBarInputs in;
    in.captureState = CaptureState::countdown(3);
    in.saysHowToStop = c.says;
    in.stopsFromDesktopIndicator = c.indicator;
    in.shortcutsOnlyWhileInFront = c.frontOnly;
    EXPECT_EQ(RecorderBarStates::state(in).countdownNote, c.note)
        << c.says << " " << c.indicator << " " << c.frontOnly;
  }
}

TEST(RecordingPanels, TheOutlineStaysOffAPortalRecordingWhereItWouldLeaveTheScreen) {
  ScreenInfo screen;
  screen.frame = {0, 0, 1280, 720};
  struct Case {
    RectF rect;
    bool portal;
    bool shows;
  };
  const std::vector<Case> cases = {
      {{100, 100, 400, 300}, true, true},
      {{4, 4, 1272, 712}, true, true},
      // The whole output, or an area at its edge: the outline would reach past the screen.
      {{0, 0, 1280, 720}, true, false},
      {{0, 200, 300, 200}, true, false},
      {{1000, 500, 280, 220}, true, false},
      {{0, 0, 1280, 720}, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecordingPanels::showsOutline(c.rect, screen, c.portal), c.shows)
        << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height << " portal "
        << c.portal;
  }
}

TEST(DeviceItems, LookAndTapByPermission) {
  using Tap = DeviceItemState::Tap;
  struct Case {
    bool isOn;
    std::optional<PermissionStatus> status;
    bool dimmed;
    std::optional<BarTint> tint;
    std::string tooltip;
    std::string accessibility;
    bool meter;
    Tap tap;
  };
  const std::vector<Case> cases = {
      {true, PermissionStatus::granted, false, std::nullopt, "", "On", true, Tap::toggle},
      {false, PermissionStatus::granted, true, std::nullopt, "", "Off", false, Tap::toggle},
      {true, PermissionStatus::denied, true, BarTint::warning, "Microphone permission is off", "Off", false,
       Tap::openSettings},
      {false, PermissionStatus::denied, true, std::nullopt, "Microphone permission is off", "Off", false,
       Tap::openSettings},
      {true, PermissionStatus::notDetermined, true, BarTint::warning, "Microphone permission is off", "Off",
       false, Tap::request},
      // Not read yet: as the switch stands, with no meter until the device is known to be there.
      {true, std::nullopt, false, std::nullopt, "", "On", false, Tap::toggle},
      {false, std::nullopt, true, std::nullopt, "", "Off", false, Tap::toggle},
  };
  for (const Case& c : cases) {
    const auto s = DeviceItems::state("mic.fill", "Mic", c.isOn, Permission::microphone, c.status, true);
    EXPECT_EQ(s.item.isDimmed, c.dimmed);
    EXPECT_EQ(s.item.tint, c.tint);
    EXPECT_EQ(s.item.tooltip(), c.tooltip);
    EXPECT_EQ(s.item.accessibilityValue(), c.accessibility);
    EXPECT_EQ(s.showsMeter, c.meter);
    EXPECT_EQ(s.tap, c.tap);
    EXPECT_EQ(s.menuTooltip, "Choose mic");
  }
  EXPECT_EQ(
      DeviceItems::state("video.fill", "Camera", true, Permission::camera, PermissionStatus::denied, false)
          .item.tooltip(),
      "Camera permission is off");
  // No camera found: said so, a click probes again, and no device is offered. A device that is
  // there but does not open keeps the permission's words.
  for (const bool isOn : {true, false}) {
    const auto none = DeviceItems::state("video.slash", "Camera", isOn, Permission::camera,
                                         PermissionStatus::denied, false, false);
    EXPECT_EQ(none.item.tooltip(), "No camera found");
    EXPECT_TRUE(none.item.isDimmed);
    EXPECT_EQ(none.tap, Tap::request);
    EXPECT_FALSE(none.offersDevices);
  }
  const auto blocked = DeviceItems::state("video.fill", "Camera", true, Permission::camera,
                                          PermissionStatus::denied, false, true);
  EXPECT_EQ(blocked.item.tooltip(), "Camera permission is off");
  EXPECT_TRUE(blocked.offersDevices);
  EXPECT_TRUE(
      DeviceItems::state("mic.fill", "Mic", true, Permission::microphone, PermissionStatus::granted, true)
          .offersDevices);
  // After a request: an off device that was allowed goes on; an on device stays on.
  EXPECT_TRUE(DeviceItems::togglesAfterRequest(false, PermissionStatus::granted));
  EXPECT_FALSE(DeviceItems::togglesAfterRequest(true, PermissionStatus::granted));
  EXPECT_FALSE(DeviceItems::togglesAfterRequest(false, PermissionStatus::denied));
}

TEST(DeviceItems, TheMenuListsSystemDefaultThenTheDevicesWithPlainEscapedNames) {
  const std::vector<DeviceChoice> devices = {{"usb-1", "Rode & Co \u202Emic"}, {"alsa-2", "Built-in\tAudio"}};
  EXPECT_EQ(DeviceItems::menu(devices, std::nullopt),
            (std::vector<DeviceMenuEntry>{{"System default", std::nullopt, true},
                                          {"Rode && Co mic", "usb-1", false},
                                          {"Built-inAudio", "alsa-2", false}}));
  EXPECT_TRUE(DeviceItems::menu(devices, "alsa-2")[2].isChecked);
  EXPECT_FALSE(DeviceItems::menu(devices, "alsa-2")[0].isChecked);
  // A stored id of a device that has gone checks nothing at all.
  for (const auto& entry : DeviceItems::menu(devices, "gone")) EXPECT_FALSE(entry.isChecked);
  EXPECT_EQ(DeviceItems::menu({}, std::nullopt).size(), 1u);
}

TEST(RecorderBarStates, TheBarFitsItsContentBeyondHalfAPoint) {
  const RectF frame{100, 900, 640, 100};
  EXPECT_EQ(RecorderBarStates::fittedFrame(frame, {640.5, 100}), std::nullopt);
  EXPECT_EQ(RecorderBarStates::fittedFrame(frame, {640, 99.5}), std::nullopt);
  const auto wider = RecorderBarStates::fittedFrame(frame, {640.6, 100});
  ASSERT_TRUE(wider);
  EXPECT_NEAR(wider->x, 99.7, 1e-9);
  EXPECT_EQ(wider->width, 640.6);
  // Centre and bottom stay.
  EXPECT_EQ(RecorderBarStates::fittedFrame(frame, {540, 92}), (RectF{150, 908, 540, 92}));
  EXPECT_EQ(RecorderBarStates::fittedFrame(frame, {0, 92}), std::nullopt);
  EXPECT_EQ(RecorderBarStates::fittedFrame(frame, {std::numeric_limits<double>::quiet_NaN(), 92}),
            std::nullopt);
}

TEST(RecorderSettingsChoices, NearestSizeTiesGoToTheSmaller) {
  const std::vector<std::pair<double, double>> cases = {{150, 120}, {151, 180}, {220, 180}, {310, 260},
                                                        {60, 120},  {500, 360}, {180, 180}, {359, 360}};
  for (const auto& [side, size] : cases) EXPECT_EQ(RecorderSettings::nearestSize(side), size) << side;
}

// The Quality row offers no more than the screen holds, and its own size (which keeps every pixel,
// also of a larger screen later) is the one a new setting shows.
TEST(RecorderSettingsTables, QualitiesStopAtTheScreensOwnSize) {
  using C = RecorderSettings::Choices<int>;
  constexpr int all = RecorderSettings::kKeepsEveryPixel;
  const struct {
    Size2 screen;
    C choices;
  } cases[] = {
      {{1920, 1080}, C{{all, "1080p"}}},
      {{2560, 1440}, C{{1920, "1080p"}, {all, "1440p"}}},
      {{3840, 2160}, C{{1920, "1080p"}, {2560, "1440p"}, {all, "4K"}}},
      {{1366, 768}, C{{all, "768p"}}},
      {{1080, 1920}, C{{all, "1080p"}}},
      {{5120, 2880}, C{{1920, "1080p"}, {2560, "1440p"}, {3840, "4K"}, {all, "2880p"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RecorderSettings::qualities(c.screen), c.choices) << c.screen.width << "x" << c.screen.height;
  EXPECT_EQ(RecorderSettings::shownQuality(RecordSettings{}.maxDimension, {1920, 1080}), all)
      << "the default shows as the screen's own size";
  EXPECT_EQ(RecorderSettings::shownQuality(3840, {1920, 1080}), all);
  EXPECT_EQ(RecorderSettings::shownQuality(1920, {2560, 1440}), 1920);
}

// Above the gear and on the screen; on a screen lower than the rows (720 pixels less the panel),
// as high as the screen with the rows scrolling, so the permissions at the bottom can be reached.
TEST(RecorderSettingsTable, ThePopoverStaysOnTheScreenAndScrollsWhereItIsLowerThanItsRows) {
  const RectF screen{0, 0, 1280, 720};
  struct Case {
    PointF anchorTop;
    double contentHeight;
    RecorderSettings::PopoverPlacement placed;
  };
  const std::vector<Case> cases{
      {{640, 600}, 500, {{470, 94, 340, 500}, false}},
      // Pushed down to the screen's top, not above it.
      {{640, 400}, 500, {{470, 0, 340, 500}, false}},
      // Kept from the right edge.
      {{1270, 600}, 500, {{940, 94, 340, 500}, false}},
      {{640, 360}, 774, {{470, 0, 340, 720}, true}},
      {{640, 360}, 720, {{470, 0, 340, 720}, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RecorderSettings::popoverPlacement(c.anchorTop, 340, c.contentHeight, 6, screen), c.placed)
        << c.anchorTop.x << "," << c.anchorTop.y << " " << c.contentHeight;
  // A panel along the top leaves less of the screen free.
  EXPECT_EQ(RecorderSettings::popoverPlacement({640, 360}, 340, 774, 6, RectF{0, 32, 1280, 688}),
            (RecorderSettings::PopoverPlacement{{470, 32, 340, 688}, true}));
}

}  // namespace
}  // namespace vx::RecorderTablesTests
