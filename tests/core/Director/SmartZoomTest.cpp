#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Director/SmartDirector.h"

namespace vx {
namespace {

struct ClickSpec {
  double t;
  double x = 0.5, y = 0.5;
  std::optional<NormalizedRect> window = std::nullopt;
  bool isDrag = false;
  std::optional<double> dragEnd = std::nullopt;
  bool isDouble = false;
  std::optional<std::string> application = std::nullopt;
};

ClickEvent click(const ClickSpec& s) {
  return ClickEvent(UUID::random(), s.t, {s.x, s.y}, MouseButton::left, s.isDouble, s.isDrag, s.dragEnd,
                    s.application, s.window);
}

RecordingMetadata withClicks(const std::vector<ClickSpec>& specs) {
  RecordingMetadata meta(20);
  std::vector<ClickEvent> clicks;
  for (const ClickSpec& s : specs) clicks.push_back(click(s));
  meta.clicks = std::move(clicks);
  return meta;
}

SmartDirector director(DemoMode mode, bool follows) {
  SmartDirector d;
  d.mode = mode;
  d.settings.zoomFollowsCursor = follows;
  return d;
}

TEST(SmartZoom, WithoutAPointerTrackTheZoomsKeepTheFixedViewsRules) {
  // Clicks near the edge: a following zoom takes them, a fixed view cannot reach them.
  const auto edge = withClicks({{.t = 2, .x = 0.97, .y = 0.5}, {.t = 8}});
  RecordingMetadata embedded = edge;
  embedded.cursorEmbedded = true;
  const SmartDirector following = director(DemoMode::desktopApp, true);
  const auto fixed = director(DemoMode::desktopApp, false).zoomEvents(edge, 20);
  const auto withoutTrack = following.zoomEvents(embedded, 20);
  EXPECT_EQ(withoutTrack.size(), fixed.size());
  for (std::size_t i = 0; i < std::min(withoutTrack.size(), fixed.size()); ++i) {
    EXPECT_FALSE(withoutTrack[i].followsCursor);
    EXPECT_EQ(withoutTrack[i].start, fixed[i].start);
    EXPECT_EQ(withoutTrack[i].center, fixed[i].center);
  }
  EXPECT_GT(following.zoomEvents(edge, 20).size(), fixed.size()) << "the edge click should need following";
}

TEST(SmartZoom, ClicksWithoutAPlaceMakeNoZoomAndCutNone) {
  // Presses the desktop told without a position (the pointer drawn into a portal's pictures).
  const auto unplaced = [](RecordingMetadata meta, std::vector<std::size_t> which) {
    auto clicks = meta.clicks.get();
    for (const std::size_t i : which) clicks[i].isPlaced = false;
    meta.clicks = std::move(clicks);
    meta.cursorEmbedded = true;
    return meta;
  };
  const SmartDirector d = director(DemoMode::desktopApp, true);
  EXPECT_TRUE(d.zoomEvents(unplaced(withClicks({{.t = 2}, {.t = 2.3}, {.t = 9}}), {0, 1, 2}), 20).empty())
      << "a click without a place would zoom to the frame's centre";
  // A placed click's zoom is the same with an unplaced one during its hold, which a fixed view
  // would otherwise cut short before it as a click out of sight.
  const auto placed = d.zoomEvents(unplaced(withClicks({{.t = 2, .x = 0.2, .y = 0.2}}), {}), 20);
  const auto beside =
      d.zoomEvents(unplaced(withClicks({{.t = 2, .x = 0.2, .y = 0.2}, {.t = 2.8}}), {1}), 20);
  ASSERT_EQ(placed.size(), 1u);
  ASSERT_EQ(beside.size(), 1u);
  EXPECT_EQ(beside[0].start, placed[0].start);
  EXPECT_EQ(beside[0].duration, placed[0].duration);
  EXPECT_EQ(beside[0].center, placed[0].center);
}

TEST(SmartZoom, SingleCentredClickInADesktopApp) {
  const auto zooms = director(DemoMode::desktopApp, false).zoomEvents(withClicks({{.t = 2}}), 20);
  ASSERT_EQ(zooms.size(), 1u);
  const ZoomEvent& z = zooms[0];
  EXPECT_NEAR(z.start, 1.55, 1e-12);
  EXPECT_NEAR(z.duration, 2.4, 1e-12);
  EXPECT_NEAR(z.scale, 1.552, 1e-12);
  EXPECT_EQ(z.center, UnitPoint2(0.5, 0.5));
  EXPECT_NEAR(z.rampIn, 0.7, 1e-12);
  EXPECT_NEAR(z.rampOut, 0.5, 1e-12);
  EXPECT_FALSE(z.note);
  EXPECT_FALSE(z.followsCursor);
  EXPECT_TRUE(z.isAutomatic);
  EXPECT_EQ(z.motionBlur, 0.65);
  EXPECT_EQ(z.style, ZoomStyle::camera);
  EXPECT_EQ(z.easing, Easing::smooth);
  EXPECT_EQ(z.loupeSize, 0.17);
}

TEST(SmartZoom, WorkedExamples) {
  struct Case {
    const char* name;
    DemoMode mode;
    bool follows;
    std::vector<ClickSpec> clicks;
    double duration;
    // start, duration, scale of each zoom made
    std::vector<std::array<double, 3>> zooms;
  };
  const std::vector<Case> cases = {
      {"edge click, fixed view", DemoMode::desktopApp, false, {{.t = 2, .x = 0.95}}, 20, {}},
      // 0.2 ≥ 0.6 × 0.33: zoomed, its view pushed inside the frame.
      {"edge click, following", DemoMode::desktopApp, true, {{.t = 2, .x = 0.95}}, 20, {{1.55, 2.4, 1.42}}},
      {"close to the edge in a website", DemoMode::website, false, {{.t = 2, .x = 0.9}}, 20, {}},
      // Two clicks, one group: 0.48 gives 1.25 + 0.24; the span adds 1.5 s.
      {"a pair of clicks",
       DemoMode::website,
       false,
       {{.t = 2}, {.t = 3.5, .x = 0.6}},
       20,
       {{1.55, 4.0, 1.49}}},
      // The second group's zoom would start 0.5 s after the first ends: one zoom, the larger scale.
      {"joined groups",
       DemoMode::website,
       false,
       {{.t = 2}, {.t = 5, .x = 0.6, .window = NormalizedRect{0.3, 0.3, 0.5, 0.2}}},
       20,
       {{1.55, 5.5, 1.605}}},
      {"groups far enough apart",
       DemoMode::website,
       false,
       {{.t = 2}, {.t = 6.1, .x = 0.6}},
       20,
       {{1.55, 2.5, 1.46}, {5.65, 2.5, 1.46}}},
      // zs 19.45 leaves 0.55 s, less than 0.8: moved back to 19.2.
      {"click at the very end", DemoMode::desktopApp, false, {{.t = 19.9}}, 20, {{19.2, 0.8, 1.552}}},
      {"no time at all", DemoMode::desktopApp, false, {{.t = 2}}, 0, {}},
      {"plain mode", DemoMode::plain, true, {{.t = 2}}, 20, {}},
      // Unsorted clicks are grouped in time order.
      {"unsorted", DemoMode::website, false, {{.t = 3.5, .x = 0.6}, {.t = 2}}, 20, {{1.55, 4.0, 1.49}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto zooms = director(c.mode, c.follows).zoomEvents(withClicks(c.clicks), c.duration);
    ASSERT_EQ(zooms.size(), c.zooms.size());
    for (std::size_t i = 0; i < zooms.size(); ++i) {
      EXPECT_NEAR(zooms[i].start, c.zooms[i][0], 1e-9);
      EXPECT_NEAR(zooms[i].duration, c.zooms[i][1], 1e-9);
      EXPECT_NEAR(zooms[i].scale, c.zooms[i][2], 1e-9);
    }
  }
}

TEST(SmartZoom, GroupsCarryTheirNoteAndFollowFlag) {
  const auto pair =
      director(DemoMode::website, false).zoomEvents(withClicks({{.t = 2}, {.t = 3.5, .x = 0.6}}), 20);
  ASSERT_EQ(pair.size(), 1u);
  EXPECT_EQ(pair[0].note, "2 clicks");
  EXPECT_NEAR(pair[0].center.x, 0.55, 1e-12);

  // A drag makes the zoom follow even with the switch off.
  const auto drag = director(DemoMode::desktopApp, false)
                        .zoomEvents(withClicks({{.t = 2, .isDrag = true, .dragEnd = 3}}), 20);
  ASSERT_EQ(drag.size(), 1u);
  EXPECT_TRUE(drag[0].followsCursor);
  EXPECT_NEAR(drag[0].duration, 1 + 1.4 + 1.0, 1e-12);

  SmartDirector still = director(DemoMode::desktopApp, false);
  still.settings.motionBlur = false;
  EXPECT_EQ(still.zoomEvents(withClicks({{.t = 2}}), 20).at(0).motionBlur, 0);
}

TEST(SmartZoom, MergeKeepsGroupsApartInTimeAndPlace) {
  const SmartDirector::Tuning website = SmartDirector::tuning(DemoMode::website);
  const auto meta = withClicks({{.t = 1, .x = 0.2, .isDrag = true, .dragEnd = 4},
                                {.t = 5.5, .x = 0.3},   // 1.5 s after the drag's end: joins
                                {.t = 6, .x = 0.9},     // too far away: a new group
                                {.t = 6.5, .x = 0.25},  // near the first group, but only the last joins
                                {.t = 8.4, .x = 0.25}});
  const auto groups = SmartDirector::merge(meta.clicks.get(), website);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].clicks.size(), 2u);
  EXPECT_EQ(groups[0].start, 1);
  EXPECT_EQ(groups[0].end, 5.5);
  EXPECT_NEAR(groups[0].center.x, 0.25, 1e-12);
  EXPECT_EQ(groups[2].clicks.size(), 2u);
}

TEST(SmartZoom, ImportanceTerms) {
  struct Case {
    const char* name;
    std::vector<ClickSpec> clicks;
    std::vector<KeystrokeEvent> keys;
    double score;
  };
  const auto typing = [](double t) { return KeystrokeEvent(UUID::random(), t, {"a"}, false); };
  const auto shortcut = [](double t) { return KeystrokeEvent(UUID::random(), t, {"⌘", "S"}, true); };
  const NormalizedRect small{0.1, 0.1, 0.5, 0.2};
  const NormalizedRect full{0, 0, 1, 1};
  const std::vector<Case> cases = {
      {"nothing known", {{.t = 1}}, {}, 0.42},
      {"small window", {{.t = 1, .window = small}}, {}, 0.71},
      {"full screen", {{.t = 1, .window = full}}, {}, 0.29},
      {"the smallest window counts", {{.t = 1, .window = full}, {.t = 1.1, .window = small}}, {}, 0.77},
      {"drag and double click", {{.t = 1, .isDrag = true}, {.t = 1.2, .isDouble = true}}, {}, 0.66},
      {"extra clicks add at most 0.18", {{.t = 1}, {.t = 1.1}, {.t = 1.2}, {.t = 1.3}, {.t = 1.4}}, {}, 0.60},
      {"typing soon after", {{.t = 1}}, {typing(3.5), typing(3.4)}, 0.58},
      {"typing too late", {{.t = 1}}, {typing(3.6)}, 0.42},
      {"shortcuts are no typing", {{.t = 1}}, {shortcut(2)}, 0.42},
      {"a terminal", {{.t = 1}, {.t = 1.1, .application = "org.gnome.Terminal"}}, {}, 0.68},
      {"near the edge", {{.t = 1, .y = 0.03}}, {}, 0.20},
      {"clamped at 1",
       {{.t = 1, .window = small, .isDrag = true, .isDouble = true, .application = "kitty-terminal"}},
       {typing(1)},
       1.0},
      {"clamped at 0", {{.t = 1, .x = 0.01, .window = full, .application = "org.gnome.Files"}}, {}, 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingMetadata meta = withClicks(c.clicks);
    meta.keystrokes = c.keys;
    const auto groups = SmartDirector::merge(meta.clicks.get(), SmartDirector::tuning(DemoMode::website));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_NEAR(SmartDirector::importance(groups[0], meta), c.score, 1e-9);
  }
}

TEST(SmartZoom, ApplicationBiasMatchesLowerCaseSubstrings) {
  struct Case {
    std::string_view application;
    double bias;
  };
  for (const Case& c : std::vector<Case>{{"dev.WARP.Warp-Stable", 0.2},
                                         {"com.visualstudio.CODE", 0.14},
                                         {"terminal-code", 0.2},
                                         {"com.jetbrains.CLion", 0.14},
                                         {"Figma-Linux", 0.06},
                                         {"org.gnome.Files", -0.05},
                                         {"firefox", 0},
                                         {"", 0}}) {
    EXPECT_DOUBLE_EQ(SmartDirector::applicationBias(c.application), c.bias) << c.application;
  }
}

ZoomEvent fixedZoom(double start, double duration, double rampIn, double rampOut, bool follows = false) {
  return ZoomEvent(UUID::random(), start, duration, rampIn, rampOut, {0.5, 0.5}, 2, Easing::smooth, 0, true,
                   follows, ZoomStyle::camera, 0.17, std::nullopt);
}

TEST(SmartZoom, FixedZoomsEndBeforeUnseenClicks) {
  const auto outsideAt = [](double t) { return std::vector<ClickEvent>{click({.t = t, .x = 0.9})}; };

  auto cut = SmartDirector::endingBeforeUnseenClicks({fixedZoom(1, 3, 0.7, 0.9)}, outsideAt(3));
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_NEAR(cut[0].duration, 1.95, 1e-12);
  EXPECT_NEAR(cut[0].rampOut, 0.6825, 1e-12);

  EXPECT_TRUE(SmartDirector::endingBeforeUnseenClicks({fixedZoom(1, 3, 0.7, 0.5)}, outsideAt(2)).empty());
  // During the ramp in, at the very end, or inside the view, a click changes nothing.
  for (const auto& clicks :
       {outsideAt(1.5), outsideAt(4), std::vector<ClickEvent>{click({.t = 3, .x = 0.7})}}) {
    EXPECT_NEAR(SmartDirector::endingBeforeUnseenClicks({fixedZoom(1, 3, 0.7, 0.5)}, clicks).at(0).duration,
                3, 1e-12);
  }
  // A following zoom keeps its length.
  EXPECT_EQ(SmartDirector::endingBeforeUnseenClicks({fixedZoom(1, 3, 0.7, 0.5, true)}, outsideAt(2)).size(),
            1u);
}

TEST(SmartZoom, ClearOfHandMadeZooms) {
  ZoomEvent handMade = fixedZoom(5, 2, 0.5, 0.5);
  handMade.isAutomatic = false;
  const ZoomEvent automatic = fixedZoom(0, 20, 0.5, 0.5);
  const std::vector<ZoomEvent> made = {fixedZoom(1, 4, 0.5, 0.5),     // ends where the hand-made starts
                                       fixedZoom(4, 1.01, 0.5, 0.5),  // overlaps by 0.01 s
                                       fixedZoom(6, 0.5, 0.5, 0.5),   // inside it
                                       fixedZoom(7, 1, 0.5, 0.5)};    // starts where it ends
  const auto kept = SmartDirector::clearOfHandMade(made, std::vector<ZoomEvent>{automatic, handMade});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].id, made[0].id);
  EXPECT_EQ(kept[1].id, made[3].id);
  EXPECT_EQ(SmartDirector::clearOfHandMade(made, std::vector<ZoomEvent>{automatic}), made);
}

}  // namespace
}  // namespace vx
