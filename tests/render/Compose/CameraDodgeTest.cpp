#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/Project/DemoProject.h"
#include "render/Compose/ComposeFixtures.h"
#include "render/Compose/FrameComposer.h"

namespace vx {
namespace {

using ComposeFixtures::project;

DemoProject bubbleProject(double duration) {
  DemoProject p = project(duration);
  p.camera.isEnabled = true;  // a bottom-right bubble that avoids content
  return p;
}

// The plan as its definition reads: a full frame state per 0.1 s, then windows searched per entry.
std::vector<double> planByDefinition(const FrameComposer& composer) {
  if (!composer.dodgeApplies() || !(composer.project().duration() > 0)) return {};
  const auto n = static_cast<std::size_t>(std::ceil(composer.project().duration() / 0.1));
  std::vector<bool> blocked;
  for (std::size_t i = 0; i <= n; ++i) blocked.push_back(composer.homeIsBlocked(composer.timelineState(i * 0.1, 0.1, false)));
  const auto soon = [&](std::size_t i) {
    for (std::size_t j = i; j <= std::min(i + 6, n); ++j) {
      if (blocked[j]) return true;
    }
    return false;
  };
  std::vector<double> plan;
  for (std::size_t i = 0; i <= n; ++i) {
    bool target = false;
    for (std::size_t j = i >= 10 ? i - 10 : 0; j <= i; ++j) target = target || soon(j);
    const double t = target ? 1 : 0;
    plan.push_back(i == 0 ? t : plan.back() + std::clamp(t - plan.back(), -0.2, 0.2));
  }
  return plan;
}

TEST(DodgePlan, EmptyWhenTheBubbleCannotDodge) {
  struct Case {
    const char* name;
    void (*change)(DemoProject&);
  };
  const std::vector<Case> cases = {
      {"free position", [](DemoProject& p) { p.camera.position = UnitPoint2{0.2, 0.2}; }},
      {"camera moves", [](DemoProject& p) { p.cameraMoves = {CameraMove(UUID::random(), 2, CameraPlacement::topLeft)}; }},
      {"avoidsContent off", [](DemoProject& p) { p.camera.avoidsContent = false; }},
      {"camera off", [](DemoProject& p) { p.camera.isEnabled = false; }},
      {"camera fills the canvas", [](DemoProject& p) { p.camera.fillsCanvas = true; }},
      {"empty timeline", [](DemoProject& p) { p.timeline = Timeline(); }},
  };
  for (const Case& c : cases) {
    DemoProject p = bubbleProject(10);
    p.zoomEvents = {ComposeFixtures::zoom(1, 5, 2, {0.9, 0.9})};  // would block the bottom-right home
    c.change(p);
    const FrameComposer composer(p);
    EXPECT_TRUE(composer.dodge().empty()) << c.name;
    EXPECT_EQ(composer.dodgeAmount(3), 0) << c.name;
  }
  // A cue to the overlay scene lets a bubble appear even with the camera off.
  DemoProject p = bubbleProject(10);
  p.camera.isEnabled = false;
  p.layoutCues = {LayoutCue(UUID::random(), 0, SceneLayout::overlay)};
  EXPECT_EQ(FrameComposer(p).dodge().size(), 101U);
  EXPECT_EQ(FrameComposer(bubbleProject(1)).dodge().size(), 11U);
}

TEST(DodgePlan, NoneForATimelineLongerThanADay) {
  // A document's clips keep within a day; a longer timeline made in code is not planned, rather than
  // sized from its length (1e300 does not fit a count at all, 1e9 would ask for 80 GB).
  for (const double duration : {1e300, 1e9, 86400.5}) {
    EXPECT_TRUE(FrameComposer(bubbleProject(duration)).dodge().empty()) << duration;
  }
}

TEST(DodgePlan, AZoomBlocksTheCornerItLooksInto) {
  struct Case {
    CameraPlacement home;
    double scale;
    UnitPoint2 centre;
    bool blocked;
  };
  const std::vector<Case> cases = {
      {CameraPlacement::topRight, 1.05, {0.8, 0.2}, false},   {CameraPlacement::topRight, 1.06, {0.8, 0.2}, true},
      {CameraPlacement::bottomRight, 1.06, {0.8, 0.2}, false}, {CameraPlacement::bottomLeft, 2, {0.2, 0.7}, true},
      {CameraPlacement::left, 2, {0.39, 0.5}, true},           {CameraPlacement::left, 2, {0.41, 0.5}, false},
      {CameraPlacement::bottom, 2, {0.5, 0.61}, true},         {CameraPlacement::top, 2, {0.5, 0.41}, false},
  };
  for (const Case& c : cases) {
    DemoProject p = bubbleProject(10);
    p.camera.placement = c.home;
    const FrameComposer composer(p);
    FrameState s({}, composer.canvas(), p.sourceSize);
    s.camera = {c.scale, c.centre, 0, 0};
    EXPECT_EQ(composer.homeIsBlocked(s), c.blocked) << rawValue(c.home) << " " << c.scale;
  }
}

TEST(DodgePlan, LeavesAheadOfThePointerHoldsAndComesBack) {
  DemoProject p = bubbleProject(10);
  const FrameComposer plain(p);
  const RectF home = plain.placedBubbleRect(p.camera.placement);
  const FrameState frame = plain.timelineState(0, 0, false);
  const UnitPoint2 inside = plain.sourcePoint({home.midX(), home.midY()}, frame);
  // Inside the home rectangle from 3.0 s to 4.9 s, far from it before and after.
  p.metadata.cursorSamples = ComposeFixtures::path(10, 0.1, [&](double t) {
    const int tenth = static_cast<int>(std::lround(t * 10));
    return tenth >= 30 && tenth <= 49 ? inside : UnitPoint2{0.3, 0.3};
  });
  const FrameComposer composer(p);
  const std::vector<double>& plan = composer.dodge();
  ASSERT_EQ(plan.size(), 101U);
  EXPECT_EQ(plan[23], 0);
  EXPECT_NEAR(plan[24], 0.2, 1e-12);
  EXPECT_NEAR(plan[26], 0.6, 1e-12);
  EXPECT_NEAR(plan[28], 1, 1e-12);
  for (std::size_t i = 28; i <= 59; ++i) EXPECT_NEAR(plan[i], 1, 1e-12) << i;
  EXPECT_NEAR(plan[60], 0.8, 1e-12);
  EXPECT_NEAR(plan[64], 0, 1e-12);
  EXPECT_EQ(plan[80], 0);

  // Between entries 0.4 and 0.6 the amount is 0.5 and the bubble halfway across; an entry of
  // 0.25 (between 0.2 and 0.4) gives 0.15625.
  EXPECT_NEAR(composer.dodgeAmount(2.55), 0.5, 1e-12);
  EXPECT_NEAR(composer.dodgeAmount(2.425), 0.15625, 1e-12);
  const RectF away = composer.placedBubbleRect(CameraPlacement::topLeft);
  const FrameState halfway = composer.timelineState(2.55, 0, true);
  ASSERT_TRUE(halfway.cameraBubbleRect);
  EXPECT_NEAR(halfway.cameraBubbleRect->x, (home.x + away.x) / 2, 1e-9);
  EXPECT_NEAR(halfway.cameraBubbleRect->y, (home.y + away.y) / 2, 1e-9);
  EXPECT_EQ(*composer.timelineState(1, 0, true).cameraBubbleRect, home);
  EXPECT_NEAR(composer.timelineState(4, 0, true).cameraBubbleRect->x, away.x, 1e-9);
  EXPECT_NEAR(composer.timelineState(4, 0, true).cameraBubbleRect->y, away.y, 1e-9);
}

// The plan is made in one sweep of the few steps its test reads; it must equal the plan made
// from whole frame states, on a project where zoom, pointer, loupe, scenes and silence all count.
// A bubble that dodges zooms, loupes (one following the pointer), a split and a camera-only stretch,
// with speech presence and a source crop.
DemoProject crowdedBubbleProject() {
  DemoProject p = bubbleProject(30);
  p.camera.hidesWhenSilent = true;
  p.camera.placement = CameraPlacement::right;
  std::vector<float> levels(300, 0.0F);
  for (std::size_t i = 50; i < 200; ++i) levels[i] = 0.1F;
  p.metadata.micLevels = levels;
  p.metadata.cursorSamples =
      ComposeFixtures::path(30, 1.0 / 60, [](double t) { return UnitPoint2{0.5 + 0.45 * std::sin(t * 0.7), 0.5 + 0.4 * std::cos(t * 1.3)}; });
  ZoomEvent follow = ComposeFixtures::zoom(2, 6, 2.2, {0.5, 0.5});
  follow.followsCursor = true;
  ZoomEvent loupe = ComposeFixtures::zoom(12, 5, 2, {0.85, 0.5});
  loupe.style = ZoomStyle::loupe;
  ZoomEvent followingLoupe = ComposeFixtures::zoom(19, 3, 2.5, {0.5, 0.5});
  followingLoupe.style = ZoomStyle::loupe;
  followingLoupe.followsCursor = true;
  p.zoomEvents = {loupe, follow, followingLoupe, ComposeFixtures::zoom(24, 3, 1.8, {0.7, 0.4})};
  p.cameraAsset = "camera.mov";
  p.layoutCues = {LayoutCue(UUID::random(), 9, SceneLayout::split), LayoutCue(UUID::random(), 11, SceneLayout::overlay),
                  LayoutCue(UUID::random(), 26, SceneLayout::cameraOnly)};
  p.sourceCrop = NormalizedRect{0.05, 0.05, 0.9, 0.9};
  return p;
}

TEST(DodgePlan, OneSweepEqualsTheFrameByFrameDefinition) {
  DemoProject p = crowdedBubbleProject();
  for (const bool loops : {false, true}) {
    p.cursor.loops = loops;
    const FrameComposer composer(p);
    const std::vector<double> want = planByDefinition(composer);
    ASSERT_EQ(composer.dodge(), want) << loops;
    EXPECT_TRUE(std::ranges::any_of(want, [](double v) { return v == 1; }));
    EXPECT_TRUE(std::ranges::any_of(want, [](double v) { return v == 0; }));
  }
}

// What a composer reuses from the one before (the steps' pointer, scenes and zooms, and the blocked
// steps outside the zooms an edit moved) gives the plan a composer made afresh makes, edit by edit.
TEST(DodgePlan, AComposerReusingTheOneBeforePlansAsOneMadeAfresh) {
  const DemoProject start = crowdedBubbleProject();
  struct Edit {
    const char* what;
    std::function<void(DemoProject&)> apply;
    Size2 canvas{1920, 1080};
  };
  const std::vector<Edit> edits = {
      {"a zoom's centre moved away from the bubble",
       [](DemoProject& p) {
         p.zoomEvents[3].center = {0.3, 0.4};
       }},
      {"a zoom moved later and longer",
       [](DemoProject& p) { p.zoomEvents[3].start = 20.5, p.zoomEvents[3].duration = 6; }},
      {"a zoom added",
       [](DemoProject& p) {
         p.zoomEvents.insert(p.zoomEvents.begin() + 1, ComposeFixtures::zoom(5, 2, 2, {0.9, 0.9}));
       }},
      {"a loupe removed", [](DemoProject& p) { p.zoomEvents.erase(p.zoomEvents.begin()); }},
      {"two zooms swapped", [](DemoProject& p) { std::swap(p.zoomEvents[0], p.zoomEvents[2]); }},
      {"the padding", [](DemoProject& p) { p.screen.padding = 0.12; }},
      {"the pointer path",
       [](DemoProject& p) {
         p.metadata.cursorSamples = ComposeFixtures::path(30, 1.0 / 60, [](double t) {
           return UnitPoint2{0.9, 0.2 + t / 40};
         });
       }},
      {"the camera's start", [](DemoProject& p) { p.cameraOffset = 4; }},
      {"the canvas", [](DemoProject&) {}, Size2{1280, 720}},
      {"a zoom of no length and one without a start",
       [](DemoProject& p) {
         p.zoomEvents.push_back(ComposeFixtures::zoom(3, 0, 2, {0.9, 0.9}));
         p.zoomEvents.push_back(ComposeFixtures::zoom(std::nan(""), 2, 2, {0.9, 0.9}));
       }},
  };
  DemoProject p = start;
  std::optional<FrameComposer> before(std::in_place, p, Size2{1920, 1080});
  int changedPlans = 0;
  for (const Edit& edit : edits) {
    edit.apply(p);
    const FrameComposer reusing(p, edit.canvas, std::nullopt, &*before);
    const FrameComposer afresh(p, edit.canvas);
    ASSERT_EQ(reusing.dodge(), afresh.dodge()) << edit.what;
    ASSERT_EQ(afresh.dodge(), planByDefinition(afresh)) << edit.what;
    if (reusing.dodge() != before->dodge()) ++changedPlans;
    before.emplace(reusing);
  }
  EXPECT_GE(changedPlans, 4) << "the edits move the bubble";
}

}  // namespace
}  // namespace vx
