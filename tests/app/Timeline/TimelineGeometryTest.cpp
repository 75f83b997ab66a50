// The timeline's time axis, zoom and ticks, its movable-block reducers and its texts, as tables.

#include <gtest/gtest.h>

#include "app/Timeline/MovableBlock.h"
#include "app/Timeline/TimelineGeometry.h"
#include "app/Timeline/TimelineLabels.h"
#include "core/Director/CameraDirector/CameraShot.h"
#include "core/Privacy/RedactionTrack.h"
#include "core/Project/DemoProject.h"

namespace vx::timeline_geometry_tests {

DemoProject projectOf(double seconds) {
  DemoProject p;
  p.timeline = Timeline("recording.mov", seconds);
  return p;
}

TEST(TimelineGeometry, WithoutAProject) {
  const TimelineGeometry g = TimelineGeometry::make(nullptr, std::nullopt, 1);
  EXPECT_EQ(g.duration, 0.1);
  EXPECT_EQ(g.divisor, 1);
  EXPECT_EQ(g.laneWidth, 600);
  EXPECT_EQ(g.pixelsPerSecond(), 600 - 112);
  EXPECT_EQ(g.ticks(), std::vector<double>{0});
  EXPECT_EQ(TimelineGeometry::make(nullptr, 1000, 2).pixelsPerSecond(), (912 - 112) * 2);
}

TEST(TimelineGeometry, PixelsPerSecondAndWidths) {
  struct Case {
    double seconds, width, zoom, pps, content;
  };
  const Case cases[] = {
      {10, 1200, 1, 100, 1112},    // the presentation fits W − 200; the content is exactly A
      {10, 320, 1, 12, 320 - 88},  // the usable width's floor
      {10, 98, 1, 12, 232},        // A floors at 10, the content holds the whole duration
      {10, 1200, 2, 200, 2112},
      {0.2, 1200, 1, 1000 / 0.5, 1112},  // P floors at 0.5
  };
  for (const Case& c : cases) {
    const DemoProject p = projectOf(c.seconds);
    const TimelineGeometry g = TimelineGeometry::make(&p, c.width, c.zoom);
    EXPECT_DOUBLE_EQ(g.pixelsPerSecond(), c.pps) << c.seconds << " " << c.width;
    EXPECT_DOUBLE_EQ(g.contentWidth(), c.content) << c.seconds << " " << c.width;
  }
  const DemoProject p = projectOf(10);
  EXPECT_EQ(TimelineGeometry::make(&p, 98, 1).laneWidth, 10);
  const TimelineGeometry g = TimelineGeometry::make(&p, 1200, 1);
  EXPECT_DOUBLE_EQ(g.x(2), 288);
  EXPECT_DOUBLE_EQ(g.time(288), 2);
  EXPECT_LT(g.time(40), 0) << "the label column";
}

TEST(TimelineGeometry, TheIntroAndOutroWidenTheDivisor) {
  DemoProject p = projectOf(10);
  p.intro = TitleCard("Hello", "", 2, TitleCard::kDefaultBackground, RGBAColor::white(), 0.1,
                      OverlayAnimation::fade);
  const TimelineGeometry g = TimelineGeometry::make(&p, 1200, 1);
  EXPECT_EQ(g.divisor, 12);
  EXPECT_EQ(g.duration, 10);
}

TEST(TimelineGeometry, TickSteps) {
  const std::pair<double, double> cases[] = {{128, 0.5}, {127.9, 1}, {64, 1}, {0.25, 300}, {0.2, 600}, {1e6, 0.5}};
  for (auto [pps, step] : cases) EXPECT_EQ(TimelineGeometry::tickStep(pps), step) << pps;
}

TEST(TimelineGeometry, TicksRunToTheDurationAndTheExposedRangeKeepsItsLabels) {
  // 13 points a second gives a step of 5 s.
  DemoProject p = projectOf(10);
  TimelineGeometry g = TimelineGeometry::make(&p, 88 + 112 + 130, 1);
  ASSERT_EQ(TimelineGeometry::tickStep(g.pixelsPerSecond()), 5);
  EXPECT_EQ(g.ticks(), (std::vector<double>{0, 5, 10}));
  p = projectOf(9.9);
  g = TimelineGeometry::make(&p, 88 + 112 + 130, 1);
  EXPECT_EQ(g.ticks(), (std::vector<double>{0, 5}));

  const DemoProject hour = projectOf(3600);
  const TimelineGeometry h = TimelineGeometry::make(&hour, 1200, 24);
  const std::vector<double> all = h.ticks();
  const double from = 10'000, to = 11'000;
  std::vector<double> expected;
  for (double t : all) {
    if (h.x(t) + 60 >= from && h.x(t) <= to) expected.push_back(t);
  }
  const std::vector<double> visible = h.ticks(from, to);
  ASSERT_FALSE(expected.empty());
  for (double t : expected) EXPECT_NE(std::find(visible.begin(), visible.end(), t), visible.end()) << t;
  EXPECT_LT(visible.size(), 30u);
}

TEST(TimelineGeometry, TickLabelsStayInsideTheRulerOrAreLeftOut) {
  // 10 s in 1200 points: 100 points a second, the end's tick at 1088 and the content 1112 wide.
  const DemoProject p = projectOf(10);
  const TimelineGeometry g = TimelineGeometry::make(&p, 1200, 1);
  ASSERT_DOUBLE_EQ(g.contentWidth(), 1112);
  constexpr double none = -std::numeric_limits<double>::infinity();
  struct Case {
    double time, width, previousEnd;
    std::optional<double> left;
  };
  const Case cases[] = {
      {0, 30, none, 91},             // just after its tick
      {9, 30, 918, 991},             // room after it: just after its tick
      {10, 20, 1050, 1091},          // fits in the room after the end's tick
      {10, 40, 1018, 1072},          // moved back to end with the content
      {10, 40, 1066, std::nullopt},  // moved back it would touch the label before: left out
      {10, 40, 1064, 1072},          // a gap of exactly kTickLabelGap is enough
  };
  for (const Case& c : cases) {
    const auto left = g.tickLabelX(c.time, c.width, c.previousEnd);
    EXPECT_EQ(left, c.left) << c.time << " " << c.width << " " << c.previousEnd;
    if (left) {
      EXPECT_LE(*left + c.width, g.contentWidth());
    }
  }
}

TEST(TimelineGeometry, ZoomSteps) {
  double zoom = 1;
  for (int i = 0; i < 9; ++i) zoom = TimelineGeometry::zoomedIn(zoom);
  EXPECT_NEAR(zoom, 20.66, 0.01);
  EXPECT_EQ(TimelineGeometry::zoomedIn(zoom), 24);
  EXPECT_EQ(TimelineGeometry::zoomedOut(1.2), 1);
}

TEST(TimelineGeometry, AScrollCentresAPointInTheLanesAsFarAsTheContentReaches) {
  DemoProject p;
  p.timeline = Timeline("recording.mov", 20);
  const TimelineGeometry zoomed = TimelineGeometry::make(&p, 1000, 4);
  const double furthest = zoomed.contentWidth() - 1000;
  ASSERT_GT(furthest, 1000);
  const struct {
    double time;
    double scroll;
  } cases[] = {
      {0, 0},                          // the start cannot come further right than its place
      {10, zoomed.x(10) - 544},        // the lanes' middle: 88 + (1000 - 88) / 2
      {20, furthest},                  // the end stops at the content's end
  };
  for (const auto& c : cases) EXPECT_NEAR(zoomed.scrollCentring(zoomed.x(c.time), 1000), c.scroll, 1e-9) << c.time;
  const TimelineGeometry fitted = TimelineGeometry::make(&p, 1000, 1);
  EXPECT_EQ(fitted.scrollCentring(fitted.x(15), 1000), 0) << "nothing to scroll at zoom 1";
}

// A block 2 s long at 4 s in a lane with neighbours at 0–1 and 8–9, limit 20.
MovableBlock blockAmongNeighbours(double minDuration = 0.3,
                                  std::optional<MovableBlock::Bounds> bounds = std::nullopt) {
  const UUID id = UUID::random();
  auto lane = std::make_shared<std::vector<LanePacking::Span>>(
      std::vector<LanePacking::Span>{{UUID::random(), 0, 1}, {id, 4, 2}, {UUID::random(), 8, 1}});
  return movableBlock(id, 4, 2, 20, lane, minDuration, bounds);
}

TEST(MovableBlock, MovesAroundItsNeighbours) {
  const MovableBlock b = blockAmongNeighbours();
  const std::pair<double, double> cases[] = {
      {1, 5},        // free
      {3.6, 9.02},   // onto the neighbour at 8: after it is nearer
      {2.5, 5.98},   // onto it from the left: before it is nearer
      {-10, 1.02},   // before 0 hits the first neighbour, lands after it
      {100, 18},     // past the limit stops at limit − duration
  };
  for (auto [translation, start] : cases) EXPECT_NEAR(b.moved(translation).start, start, 1e-9) << translation;
  EXPECT_EQ(b.moved(1).id, b.id);

  const MovableBlock longer = movableBlock(UUID::random(), 0, 30, 20, nullptr, 0.3, std::nullopt);
  EXPECT_EQ(longer.moved(5).start, 0) << "longer than its range";
}

TEST(MovableBlock, EdgeDragsStopAtNeighboursBoundsAndTheShortestLength) {
  const MovableBlock b = blockAmongNeighbours();
  EXPECT_EQ(b.edgeBounds(), (MovableBlock::Bounds{1, 8}));
  EXPECT_EQ(b.leadingDragged(-10), (TrimBlock{b.id, 1, 5}));
  EXPECT_NEAR(b.leadingDragged(10).start, 5.7, 1e-12) << "the shortest length wins";
  EXPECT_NEAR(b.leadingDragged(10).duration, 0.3, 1e-12);
  EXPECT_EQ(b.trailingDragged(10), (TrimBlock{b.id, 4, 4}));
  EXPECT_NEAR(b.trailingDragged(-10).duration, 0.3, 1e-12);

  const MovableBlock bounded = blockAmongNeighbours(0.3, MovableBlock::Bounds{3, 6.5});
  EXPECT_EQ(bounded.edgeBounds(), (MovableBlock::Bounds{3, 6.5}));
  EXPECT_EQ(bounded.leadingDragged(-10).start, 3);
  EXPECT_EQ(bounded.trailingDragged(10).duration, 2.5);

  // A neighbour closer than the shortest length: the length wins and crosses it.
  auto lane = std::make_shared<std::vector<LanePacking::Span>>();
  const UUID id = UUID::random();
  *lane = {{id, 4, 0.3}, {UUID::random(), 4.1, 1}};
  const MovableBlock crowded = movableBlock(id, 4, 0.3, 20, lane, 0.3, std::nullopt);
  EXPECT_EQ(crowded.edgeBounds().upper, 20) << "an overlapping span bounds neither end";
  const MovableBlock alone = movableBlock(id, 4, 2, 20, nullptr, 0.2, std::nullopt);
  EXPECT_EQ(alone.leadingDragged(-100).start, 0);
  EXPECT_EQ(alone.trailingDragged(100).duration, 16);
}

TEST(MovableBlock, CommitsOnlyAChangeOfMoreThanAMillisecond) {
  const MovableBlock b = blockAmongNeighbours();
  EXPECT_FALSE(b.moveCommit(std::nullopt));
  EXPECT_FALSE(b.moveCommit(MoveDrag{b.id, 4.0009}));
  EXPECT_EQ(b.moveCommit(MoveDrag{b.id, 4.0011}), 4.0011);
  EXPECT_FALSE(b.moveCommit(MoveDrag{UUID::random(), 7})) << "another block's drag";
  EXPECT_FALSE(b.trimCommit(TrimBlock{b.id, 4.0005, 1.9995}));
  EXPECT_TRUE(b.trimCommit(TrimBlock{b.id, 4, 2.002}));
  EXPECT_TRUE(b.trimCommit(TrimBlock{b.id, 3.998, 2}));
}

TEST(MovableBlock, LiveSpanAndHandles) {
  MovableBlock b = blockAmongNeighbours();
  TimelineDrags drags;
  EXPECT_FALSE(b.showsHandles(false, drags));
  EXPECT_TRUE(b.showsHandles(true, drags));
  drags.hoveredBlock = b.id;
  EXPECT_TRUE(b.showsHandles(false, drags));
  drags.moving = MoveDrag{b.id, 6};
  EXPECT_FALSE(b.showsHandles(true, drags)) << "hidden while moved";
  EXPECT_EQ(b.liveStart(drags), 6);
  drags = {};
  drags.resizing = TrimBlock{b.id, 3, 4};
  EXPECT_TRUE(b.showsHandles(false, drags)) << "kept while resized, hovered or not";
  EXPECT_EQ(b.liveStart(drags), 3);
  EXPECT_EQ(b.liveDuration(drags), 4);
  b.canTrim = false;
  EXPECT_FALSE(b.showsHandles(true, drags));
}

TEST(TimelineLabels, Texts) {
  EXPECT_EQ(TimelineLabels::speed(0.5), "0.5×");
  EXPECT_EQ(TimelineLabels::speed(0.75), "0.75×");
  EXPECT_EQ(TimelineLabels::speed(2), "2×");
  EXPECT_EQ(TimelineLabels::speedItem(1), "Normal");
  EXPECT_EQ(TimelineLabels::speedItem(1.5), "1.5×");

  ZoomEvent zoom;
  zoom.scale = 1.5;
  zoom.style = ZoomStyle::loupe;
  EXPECT_EQ(TimelineLabels::zoomLabel(zoom), "Loupe 1.5×");
  zoom.style = ZoomStyle::camera;
  zoom.scale = 2;
  zoom.isAutomatic = true;
  zoom.followsCursor = true;
  EXPECT_EQ(TimelineLabels::zoomLabel(zoom), "Follow 2.0×");
  zoom.followsCursor = false;
  zoom.scale = 3;
  EXPECT_EQ(TimelineLabels::zoomLabel(zoom), "3.0×");
  EXPECT_EQ(TimelineLabels::zoomMenuItem(ZoomKind::follow), "Follow zoom");
  EXPECT_EQ(TimelineLabels::zoomMenuItem(ZoomKind::loupe), "Glass Loupe");

  CameraShot shot;
  shot.start = 4;
  shot.end = 9;
  shot.scene = SceneLayout::split;
  EXPECT_EQ(TimelineLabels::shotHelp(shot), "Split screen · 0:04–0:09");
  shot.reason = "Two speakers";
  EXPECT_EQ(TimelineLabels::shotHelp(shot), "Split screen · 0:04–0:09\n✨ Two speakers");
  EXPECT_EQ(TimelineLabels::shotLabel(SceneLayout::screenOnly), "Screen");

  CameraMove move;
  move.time = 7;
  move.placement = CameraPlacement::bottomRight;
  EXPECT_EQ(TimelineLabels::moveHelp(move), "Camera → Bottom Right · 0:07");
  move.position = UnitPoint2{0.2, 0.3};
  EXPECT_EQ(TimelineLabels::moveHelp(move), "Camera → custom spot · 0:07");

  EXPECT_EQ(TimelineLabels::silenceHelp(2.5), "Silence — 0:02");
  EXPECT_EQ(TimelineLabels::tick(65, false), "1:05");
  EXPECT_EQ(TimelineLabels::tick(3725, false), "1:02:05");
  EXPECT_EQ(TimelineLabels::tick(9.5, true), "0:09.50") << "half-second ticks";
  RedactionTrack track;
  track.kind = SensitiveKind::apiKey;
  track.label = "sk-•••";
  EXPECT_EQ(TimelineLabels::redactionLabel(track), "API key: sk-•••");
  EXPECT_EQ(TimelineLabels::regionDeleteItem(OverlayKind::blur({0, 0, 1, 1}, 10)), "Delete blur");
}

}  // namespace vx::timeline_geometry_tests
