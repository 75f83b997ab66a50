#include "voice/Script/AutoDirectorScript.h"

#include <gtest/gtest.h>

#include <set>

namespace vx {
namespace {

using Kind = AutoDirectorScript::Beat::Kind;

ClickEvent click(double t, UnitPoint2 at = {0.5, 0.5}, bool drag = false) {
  return ClickEvent(UUID::random(), t, at, MouseButton::left, false, drag);
}
KeystrokeEvent typed(double t) { return KeystrokeEvent(UUID::random(), t, {"a"}, false); }
KeystrokeEvent shortcut(double t) { return KeystrokeEvent(UUID::random(), t, {"\u2318", "K"}, true); }

RecordingMetadata metadata(std::vector<ClickEvent> clicks, std::vector<KeystrokeEvent> keys = {},
                           std::vector<AppFocusSpan> spans = {}) {
  RecordingMetadata m;
  m.clicks = CowVector<ClickEvent>(std::move(clicks));
  m.keystrokes = CowVector<KeystrokeEvent>(std::move(keys));
  m.appSpans = std::move(spans);
  return m;
}

std::vector<Kind> kinds(const std::vector<AutoDirectorScript::Beat>& beats) {
  std::vector<Kind> out;
  for (const auto& b : beats) out.push_back(b.kind);
  return out;
}

const AutoDirectorScript demo("this", DemoMode::desktopApp, AutoDirectorScript::Style::demo);

TEST(AutoDirectorScript, AShortQuietRecordingIsJustTheOpening) {
  const auto beats = demo.beats(metadata({}), 4);
  ASSERT_EQ(beats.size(), 1u);
  EXPECT_EQ(beats[0].kind, Kind::opening);
  EXPECT_EQ(beats[0].time, 0);
  EXPECT_EQ(beats[0].text, "Let me show you this.");
}

TEST(AutoDirectorScript, KeystrokesAfterAClickDecideItsLine) {
  struct Case {
    std::vector<KeystrokeEvent> keys;
    Kind kind;
  };
  const Case cases[] = {
      {{typed(10.8)}, Kind::typing},
      {{typed(12.4)}, Kind::typing},
      {{typed(12.5)}, Kind::click},
      {{typed(10.0)}, Kind::click},
      {{shortcut(11.0)}, Kind::shortcut},
      {{shortcut(11.0), typed(11.5)}, Kind::typing},
  };
  for (const Case& c : cases) {
    const auto beats = demo.beats(metadata({click(10)}, c.keys), 60);
    ASSERT_EQ(beats.size(), 3u);
    EXPECT_EQ(beats[1].kind, c.kind);
    EXPECT_EQ(beats[1].time, 10);
  }
  // The shortcut that became the step's line gets no beat of its own.
  const auto beats = demo.beats(metadata({click(10)}, {shortcut(11.0)}), 60);
  EXPECT_EQ(beats[1].text, "A quick \u2318 K does the same thing without leaving the keyboard.");
  EXPECT_EQ(beats[1].position, std::nullopt);
  EXPECT_EQ(kinds(beats), (std::vector<Kind>{Kind::opening, Kind::shortcut, Kind::closing}));
}

TEST(AutoDirectorScript, AShortcutFarFromEveryBeatGetsItsOwn) {
  const auto beats = demo.beats(metadata({click(10)}, {shortcut(20), shortcut(21)}), 60);
  EXPECT_EQ(kinds(beats), (std::vector<Kind>{Kind::opening, Kind::click, Kind::shortcut, Kind::closing}));
  EXPECT_EQ(beats[2].time, 20);
}

TEST(AutoDirectorScript, DragsSpeakTheirOwnLines) {
  const auto beats = demo.beats(metadata({click(10, {0.5, 0.5}, true)}), 60);
  EXPECT_EQ(beats[1].kind, Kind::drag);
  EXPECT_EQ(beats[1].text, "I drag it into place.");
}

TEST(AutoDirectorScript, EightClicksSayEightDifferentThings) {
  std::vector<ClickEvent> clicks;
  for (int i = 0; i < 8; ++i) clicks.push_back(click(10 + 4 * i));
  const auto beats = demo.beats(metadata(clicks), 60);
  std::set<std::string> lines;
  int clickBeats = 0;
  for (const auto& b : beats)
    if (b.kind == Kind::click) {
      ++clickBeats;
      lines.insert(b.text);
    }
  EXPECT_EQ(clickBeats, 8);
  EXPECT_EQ(lines.size(), 8u);
  // Rewording starts from the table's first line.
  EXPECT_EQ(beats[1].text, "Here I'm opening the centre of the window.");
}

TEST(AutoDirectorScript, SubjectsComeFromTheProductNameOrTheDemonstratedApp) {
  const auto none = metadata({});
  EXPECT_EQ(AutoDirectorScript("this", DemoMode::website, AutoDirectorScript::Style::demo).beats(none, 60).front().text,
            "Here's a quick walkthrough of this.");
  const auto launch = AutoDirectorScript("this", DemoMode::website, AutoDirectorScript::Style::launch).beats(none, 60);
  EXPECT_EQ(launch.back().text, "it is available now \u2014 the link is below.");
  EXPECT_EQ(AutoDirectorScript("Acme", DemoMode::terminal, AutoDirectorScript::Style::demo).beats(none, 60).front().text,
            "Let me show you how Acme works from the terminal.");
  const auto spans = metadata(
      {}, {},
      {{0, 50, "vexmara", "Vexmara"}, {50, 40, "Xfce4-panel", "Panel"}, {90, 5, "firefox", "Firefox"}});
  EXPECT_EQ(demo.beats(spans, 100).front().text, "Let me show you Firefox.");
}

TEST(AutoDirectorScript, DemonstratedAppSkipsThisProgramAndSystemSurfaces) {
  // Our own window class as Qt sets it (the program's name, or its application name), and the
  // desktop's furniture under the capitals each program gives its class.
  const std::vector<AppFocusSpan> furniture = {
      {0, 50, "Vexmara", "Vexmara"},
      {50, 40, "vexmara", "vexmara"},
      {90, 30, "Gnome-shell", "Gnome-shell"},
      {120, 30, "plasmashell", "plasmashell"},
      {150, 20, "Polkit-gnome-authentication-agent-1", "Authenticate"},
      {170, 20, "XScreenSaver", "XScreenSaver"},
      {190, 20, "Dunst", "Dunst"},
      {210, 1, "Gedit", "Text Editor"}};
  EXPECT_EQ(AutoDirectorScript::demonstratedApp(furniture), "Text Editor");
  // With nothing else in front, the first span names the subject rather than none.
  const std::vector<AppFocusSpan> onlyOurs = {{0, 50, "Vexmara", "Vexmara"},
                                              {50, 40, "Xfce4-panel", "Panel"}};
  EXPECT_EQ(AutoDirectorScript::demonstratedApp(onlyOurs), "Vexmara");
  for (const std::string& windowClass : AutoDirectorScript::notTheSubject())
    EXPECT_EQ(windowClass.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << windowClass;
  const std::vector<AppFocusSpan> mixed = {
      {0, 3, "a", "Editor"}, {3, 2, "b", "Browser"}, {5, 2, "b", "Browser"}, {7, 1, "c", ""}};
  EXPECT_EQ(AutoDirectorScript::demonstratedApp(mixed), "Browser");
  EXPECT_EQ(AutoDirectorScript::demonstratedApp({}), std::nullopt);
}

TEST(AutoDirectorScript, RegionsNameTheScreensNinths) {
  struct Case {
    UnitPoint2 at;
    const char* region;
  };
  const Case cases[] = {{{0.5, 0.5}, "centre"},       {{0.1, 0.5}, "left side"},   {{0.9, 0.5}, "right side"},
                        {{0.9, 0.1}, "top right"},    {{0.5, 0.1}, "top"},         {{0.5, 0.9}, "bottom"},
                        {{0.1, 0.9}, "bottom left"},  {{0.33, 0.66}, "centre"}};
  for (const Case& c : cases) EXPECT_EQ(AutoDirectorScript::region(c.at), c.region);
}

TEST(AutoDirectorScript, TheOpeningAlwaysStaysAndAClosingThatCannotFitGoes) {
  EXPECT_EQ(kinds(demo.beats(metadata({}), 5)), (std::vector<Kind>{Kind::opening}));
  const auto long_ = AutoDirectorScript("A product with a very long name indeed", DemoMode::desktopApp,
                                        AutoDirectorScript::Style::tutorial)
                         .beats(metadata({}), 1);
  EXPECT_EQ(kinds(long_), (std::vector<Kind>{Kind::opening}));
  const auto beats = demo.beats(metadata({}), 60);
  ASSERT_EQ(kinds(beats), (std::vector<Kind>{Kind::opening, Kind::closing}));
  // Placed so that it ends with the recording: the estimate of its seven words and a pause before the end.
  EXPECT_NEAR(beats[1].time, 60 - (7 / 2.7 + 0.35) + 0.4, 1e-9);
}

TEST(AutoDirectorScript, ALateLineIsDropped) {
  // The opening is still being spoken 0.5 s in; a click line then would be heard more than a second late.
  const auto beats = demo.beats(metadata({click(0.5), click(20)}), 60);
  EXPECT_EQ(kinds(beats), (std::vector<Kind>{Kind::opening, Kind::click, Kind::closing}));
  EXPECT_EQ(beats[1].time, 20);
}

TEST(AutoDirectorScript, ThePlanAnchorsEachLineJustBeforeItsMoment) {
  const VoiceSettings voice{"system:gmw/en-US", "English", "", 0, 0, 0, 1, false};
  const auto plan = demo.plan(metadata({click(10)}), 60, voice);
  ASSERT_EQ(plan.segments.size(), 3u);
  EXPECT_EQ(plan.segments[0].anchor, 0);
  EXPECT_EQ(plan.segments[1].anchor, 9.6);
  EXPECT_EQ(plan.segments[1].start, 9.6);
  for (const auto& s : plan.segments) {
    EXPECT_TRUE(s.isDirty);
    EXPECT_EQ(s.trailingPause, 0.35);
    EXPECT_EQ(s.audioAsset, std::nullopt);
  }
  EXPECT_EQ(plan.voice, voice);
  EXPECT_TRUE(plan.ducksOtherAudio);
  EXPECT_EQ(plan.duckAmount, 0.75);
  EXPECT_EQ(demo.script(metadata({click(10)}), 60).find("Let me show you this.\nHere I'm opening"), 0u);
}

TEST(AutoDirectorScript, StylesHaveTheirLabels) {
  EXPECT_EQ(displayName(AutoDirectorScript::Style::launch), "Launch clip");
  EXPECT_EQ(AutoDirectorScript::detail(AutoDirectorScript::Style::social), "Hook first, keep it short");
  EXPECT_EQ(enumFromRaw<AutoDirectorScript::Style>("pitch"), AutoDirectorScript::Style::pitch);
  EXPECT_EQ(rawValue(Kind::appSwitch), "appSwitch");
}

}  // namespace
}  // namespace vx
