#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/Director/AutoPan.h"
#include "core/Director/CursorSmoother.h"

namespace vx {
namespace {

std::vector<CursorSample> pointerAt(std::vector<UnitPoint2> positions) {
  std::vector<CursorSample> samples;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    samples.push_back({static_cast<double>(i) / 60, positions[i], CursorKind::iBeam});
  }
  return samples;
}

// A pointer sweeping the frame in slow loops, 10 s at 60 Hz.
std::vector<CursorSample> sweepingPointer() {
  std::vector<UnitPoint2> positions;
  for (int i = 0; i < 600; ++i) {
    const double t = i / 60.0;
    positions.push_back({0.5 + 0.49 * std::sin(t), 0.5 + 0.49 * std::cos(t * 0.7)});
  }
  return pointerAt(positions);
}

TEST(AutoPan, ClampsTheDeadZone) {
  struct Case {
    double given;
    double stored;
  };
  const Case cases[] = {{2, 0.95},  {-1, 0},      {0, 0},
                        {0.4, 0.4}, {0.95, 0.95}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    const AutoPan pan(c.given, 0.85);
    EXPECT_EQ(pan.deadZone, c.stored) << c.given;
    EXPECT_EQ(pan.smoothing, 0.85);
  }
  EXPECT_EQ(AutoPan(0.3, 7).smoothing, 7);
}

TEST(AutoPan, DragsTheCentreAlongPastTheDeadZone) {
  // Unsmoothed: half = 0.25 and dead = 0.1 on x; y never pans.
  const AutoPan pan(0.4, 0);
  const auto path =
      pan.path(pointerAt({{0.5, 0.1}, {0.8, 0.9}, {0.9, 0.3}, {0.55, 0.3}, {0.3, 0.3}}), {0.5, 1});
  const double expectedX[] = {0.5, 0.7, 0.75, 0.65, 0.4};
  ASSERT_EQ(path.size(), 5u);
  for (std::size_t i = 0; i < path.size(); ++i) {
    EXPECT_NEAR(path[i].position.x, expectedX[i], 1e-12) << i;
    EXPECT_EQ(path[i].position.y, 0.5) << i;
    EXPECT_EQ(path[i].t, static_cast<double>(i) / 60) << i;
    EXPECT_EQ(path[i].kind, CursorKind::arrow) << i;
  }
}

TEST(AutoPan, KeepsTheViewInsideTheFrame) {
  const auto cursor = sweepingPointer();
  struct Case {
    UnitPoint2 visible;
    double halfX;
    double halfY;
  };
  const Case cases[] = {
      {{1, 1}, 0.5, 0.5},    // whole frame: the centre never moves
      {{2, 1.5}, 0.5, 0.5},  // more than the whole frame counts as all of it
      {{0.5, 0.25}, 0.25, 0.125},
      {{0.005, 0.01}, 0.005, 0.005},  // very narrow views keep a half-extent of 0.005
      {{1 / 1.8, 1 / 1.8}, 0.5 / 1.8, 0.5 / 1.8},
  };
  for (const AutoPan& pan : {AutoPan(0.34, 0.85), AutoPan(0.44, 0.85), AutoPan(0, 1)}) {
    for (const Case& c : cases) {
      const auto path = pan.path(cursor, c.visible);
      ASSERT_EQ(path.size(), cursor.size());
      double reachX = 0.5;
      for (const CursorSample& centre : path) {
        EXPECT_GE(centre.position.x, c.halfX);
        EXPECT_LE(centre.position.x, 1 - c.halfX);
        EXPECT_GE(centre.position.y, c.halfY);
        EXPECT_LE(centre.position.y, 1 - c.halfY);
        reachX = std::min(reachX, centre.position.x);
      }
      // A narrow view pans right out to its edge when the pointer goes there.
      if (c.halfX < 0.5) {
        EXPECT_NEAR(reachX, c.halfX, 0.02) << c.visible.x;
      }
    }
  }
}

TEST(AutoPan, SmoothsThePathItBuilds) {
  const auto cursor = sweepingPointer();
  const auto rough = AutoPan(0.34, 0).path(cursor, {0.5, 0.5});
  const auto smooth = AutoPan(0.34, 0.85).path(cursor, {0.5, 0.5});
  EXPECT_EQ(smooth, CursorSmoother(0.85, 0).smooth(rough, {}));  // nothing here needs the clamp
  EXPECT_NE(smooth, rough);
  EXPECT_EQ(AutoPan(0.34, -2).path(cursor, {0.5, 0.5}), rough);
  EXPECT_EQ(AutoPan(0.34, 3).path(cursor, {0.5, 0.5}), CursorSmoother(1, 0).smooth(rough, {}));
}

TEST(AutoPan, ShortPathsAndLookups) {
  const AutoPan pan(0.34, 0.85);
  EXPECT_TRUE(pan.path({}, {0.5, 0.5}).empty());
  const auto single = pan.path(pointerAt({{0.9, 0.05}}), {0.5, 0.5});
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].position, (UnitPoint2{0.75, 0.25}));

  EXPECT_EQ(AutoPan::centre({}, 3), UnitPoint2::center());
  const auto path = pan.path(sweepingPointer(), {0.5, 0.5});
  for (const double t : {-1.0, 0.0, 2.345, 7.5, 9.99, 20.0}) {
    EXPECT_EQ(AutoPan::centre(path, t), *CursorSmoother::position(path, t)) << t;
  }
}

}  // namespace
}  // namespace vx
