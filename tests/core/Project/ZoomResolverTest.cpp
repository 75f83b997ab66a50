#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "core/Project/LoupeResolver.h"
#include "core/Project/ZoomResolver.h"

namespace vx {
namespace {

// Start 0, 3 s long, ramps 0.65 s in and 0.55 s out, linear, unless a test says otherwise.
ZoomEvent zoom(double scale, UnitPoint2 center, double motionBlur = 0.6, ZoomStyle style = ZoomStyle::camera,
               double start = 0, Easing easing = Easing::linear) {
  return ZoomEvent(UUID::random(), start, 3, 0.65, 0.55, center, scale, easing, motionBlur, false, false,
                   style, 0.17, std::nullopt);
}

ZoomEvent loupe(double scale, UnitPoint2 center = UnitPoint2::center(), double start = 0) {
  return zoom(scale, center, 0.6, ZoomStyle::loupe, start);
}

void expectCamera(const CameraState& actual, const CameraState& expected, const char* label) {
  EXPECT_NEAR(actual.scale, expected.scale, 1e-12) << label;
  EXPECT_NEAR(actual.center.x, expected.center.x, 1e-12) << label;
  EXPECT_NEAR(actual.center.y, expected.center.y, 1e-12) << label;
  EXPECT_NEAR(actual.motionBlur, expected.motionBlur, 1e-12) << label;
  EXPECT_NEAR(actual.velocity, expected.velocity, 1e-12) << label;
}

TEST(ZoomResolver, NoEventsGiveTheIdentityCameraAndNoLens) {
  EXPECT_EQ(CameraState::identity(), (CameraState{1, {0.5, 0.5}, 0, 0}));
  for (double at : {-1.0, 0.0, 1.0, 1e9}) {
    for (double dt : {0.0, 1.0 / 60, -1.0}) {
      EXPECT_EQ(ZoomResolver::resolveWithVelocity({}, at, dt), CameraState::identity());
    }
    EXPECT_EQ(ZoomResolver::resolve({}, at), CameraState::identity());
    EXPECT_EQ(LoupeResolver::resolve({}, at), std::nullopt);
  }
}

TEST(ZoomResolver, OneCameraZoomThroughItsLife) {
  const std::vector<ZoomEvent> events = {zoom(2, {0.1, 0.9})};
  struct Case {
    const char* label;
    double at;
    CameraState expected;
  };
  const Case cases[] = {
      {"hold", 1, {2, {0.25, 0.75}, 0.6, 0}}, {"half way in", 0.325, {1.5, {1.0 / 3, 2.0 / 3}, 0.3, 0}},
      {"start", 0, CameraState::identity()},  {"end", 3, CameraState::identity()},
      {"after", 4, CameraState::identity()},
  };
  for (const Case& c : cases) expectCamera(ZoomResolver::resolve(events, c.at), c.expected, c.label);
}

TEST(ZoomResolver, OverlappingZoomsAddTheirMagnificationAndTakeTheStrongestBlur) {
  const std::vector<ZoomEvent> events = {zoom(2, {0.3, 0.5}, 0.4), zoom(3, {0.7, 0.5}, 0.8)};
  expectCamera(ZoomResolver::resolve(events, 1), {4, {0.5, 0.5}, 0.8, 0}, "both held");
  // Half way into both: weights 0.5 each, blur 0.5 × 0.8 rather than a sum.
  expectCamera(ZoomResolver::resolve(events, 0.325), {2.5, {0.5, 0.5}, 0.4, 0}, "both ramping");
}

TEST(ZoomResolver, EachResolverIgnoresTheOtherStyle) {
  const std::vector<ZoomEvent> loupes = {loupe(2.2)};
  const std::vector<ZoomEvent> cameras = {zoom(2, {0.5, 0.5})};
  EXPECT_EQ(ZoomResolver::resolve(loupes, 1), CameraState::identity());
  EXPECT_EQ(ZoomResolver::resolveWithVelocity(loupes, 0.3, 1.0 / 60), CameraState::identity());
  EXPECT_EQ(LoupeResolver::resolve(cameras, 1), std::nullopt);
}

TEST(ZoomResolver, ARampBelowZeroDoesNotCountAndIsNotAskedAbout) {
  // Early in an `anticipate` ramp the weight dips below 0.
  const ZoomEvent dipping = zoom(3, {0.2, 0.2}, 0.6, ZoomStyle::camera, 0, Easing::anticipate);
  ASSERT_LT(dipping.envelope(0.1), 0);
  int asked = 0;
  const auto centre = [&](const ZoomEvent& e, double) {
    ++asked;
    return e.center;
  };
  const std::vector<ZoomEvent> events = {dipping, zoom(2, {0.6, 0.5}, 0.6, ZoomStyle::camera, 10)};
  EXPECT_EQ(ZoomResolver::resolve(events, 0.1, centre), CameraState::identity());
  EXPECT_EQ(asked, 0);
  expectCamera(ZoomResolver::resolve(events, 11, centre), {2, {0.6, 0.5}, 0.6, 0}, "the later event held");
  EXPECT_EQ(asked, 1);
}

TEST(ZoomResolver, VelocityMeasuresTheChangeOverOneStep) {
  const std::vector<ZoomEvent> small = {zoom(1.2, {0.5, 0.5})};
  // Scale 1.1 now against 1.0949 one step earlier.
  EXPECT_NEAR(ZoomResolver::resolveWithVelocity(small, 0.325, 1.0 / 60).velocity, 0.246, 5e-4);
  EXPECT_EQ(ZoomResolver::resolveWithVelocity(small, 1, 1.0 / 60).velocity, 0);
  for (double dt : {0.0, -0.1, std::nan("")}) {
    const CameraState c = ZoomResolver::resolveWithVelocity(small, 0.325, dt);
    EXPECT_EQ(c.velocity, 0) << dt;
    EXPECT_NEAR(c.scale, 1.1, 1e-12);
  }
  // A fast ramp saturates.
  const std::vector<ZoomEvent> big = {zoom(4, {0.5, 0.5})};
  EXPECT_EQ(ZoomResolver::resolveWithVelocity(big, 0.325, 1.0 / 60).velocity, 1);

  // At 0.005 the earlier sample is taken at 0, where nothing counts: measured from the identity.
  const CameraState early = ZoomResolver::resolveWithVelocity(small, 0.005, 1.0 / 60);
  EXPECT_NEAR(early.velocity, 0.8 * (early.scale - 1) * 60, 1e-12);
  EXPECT_GT(early.velocity, 0);
}

TEST(ZoomResolver, AMovingCentreGivesVelocity) {
  // Held zoom whose centre drifts 0.1 of the frame per second to the right.
  const std::vector<ZoomEvent> events = {zoom(2, {0.5, 0.5})};
  const auto drifting = [](const ZoomEvent& e, double t) {
    return UnitPoint2{e.center.x - 0.2 + 0.1 * t, 0.5};
  };
  const CameraState c = ZoomResolver::resolveWithVelocity(events, 1.5, 1.0 / 30, drifting);
  EXPECT_NEAR(c.velocity, 0.25, 1e-9);
  EXPECT_NEAR(c.center.x, 0.45, 1e-12);
}

TEST(ZoomResolver, VelocityAgreesWithTwoSeparateResolutions) {
  // Overlapping, out-of-order events with a following centre, sampled across the whole span: the
  // one-pass velocity must match resolving both times on their own.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<ZoomEvent> events;
  for (int i = 0; i < 40; ++i) {
    ZoomEvent e(UUID::random(), 20 * unit(random), 0.2 + 3 * unit(random), unit(random), unit(random),
                {unit(random), unit(random)}, 1 + 2 * unit(random), allCases<Easing>()[i % 6], unit(random),
                i % 3 == 0, i % 2 == 0, i % 5 == 0 ? ZoomStyle::loupe : ZoomStyle::camera, 0.2, std::nullopt);
    events.push_back(e);
  }
  const auto centre = [](const ZoomEvent& e, double t) {
    return e.followsCursor ? UnitPoint2{0.5 + 0.3 * std::sin(t), 0.5 + 0.3 * std::cos(t)} : e.center;
  };
  for (int i = 0; i < 500; ++i) {
    const double at = 24 * unit(random);
    const double dt = 0.2 * unit(random);
    const CameraState c = ZoomResolver::resolveWithVelocity(events, at, dt, centre);
    const CameraState now = ZoomResolver::resolve(events, at, centre);
    const CameraState before = ZoomResolver::resolve(events, std::max(at - dt, 0.0), centre);
    EXPECT_EQ(c.scale, now.scale);
    EXPECT_EQ(c.center, now.center);
    EXPECT_EQ(c.motionBlur, now.motionBlur);
    const double dc = now.center.distance(before.center);
    EXPECT_NEAR(c.velocity, std::min(0.8 * std::abs(now.scale - before.scale) / dt + 2.5 * dc / dt, 1.0),
                1e-12)
        << at << " " << dt;
  }
}

TEST(LoupeResolver, OneLoupeFadesInAndGrows) {
  const std::vector<ZoomEvent> events = {loupe(2.2, {0.3, 0.6})};
  const auto held = LoupeResolver::resolve(events, 1);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->center, (UnitPoint2{0.3, 0.6}));
  EXPECT_NEAR(held->radius, 0.17, 1e-12);
  EXPECT_NEAR(held->magnification, 2.2, 1e-12);
  EXPECT_EQ(held->presence, 1);

  const auto half = LoupeResolver::resolve(events, 0.325);
  ASSERT_TRUE(half);
  EXPECT_NEAR(half->radius, 0.13175, 1e-12);
  EXPECT_NEAR(half->magnification, 1.6, 1e-12);
  EXPECT_NEAR(half->presence, 0.5, 1e-12);

  for (double at : {0.0, 0.0005, 3.0, 5.0}) EXPECT_EQ(LoupeResolver::resolve(events, at), std::nullopt) << at;
}

TEST(LoupeResolver, OnlyTheStrongestLensShows) {
  const std::vector<ZoomEvent> equal = {loupe(2, {0.2, 0.2}), loupe(3, {0.8, 0.8})};
  EXPECT_EQ(LoupeResolver::resolve(equal, 1)->center, (UnitPoint2{0.2, 0.2}));
  // At 3.2 the first is ramping out and the second (from 1) is held: the later one wins.
  const std::vector<ZoomEvent> staggered = {loupe(2, {0.2, 0.2}), loupe(3, {0.8, 0.8}, 1)};
  const auto later = LoupeResolver::resolve(staggered, 2.8);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->center, (UnitPoint2{0.8, 0.8}));
  EXPECT_EQ(later->magnification, 3);
}

TEST(ZoomResolver, CentresFromTheFunctionAreKeptInsideTheFrame) {
  const auto outside = [](const ZoomEvent&, double) { return UnitPoint2{1.3, -0.2}; };
  const std::vector<ZoomEvent> loupes = {loupe(2.2)};
  EXPECT_EQ(LoupeResolver::resolve(loupes, 1, outside)->center, (UnitPoint2{1, 0}));
  const std::vector<ZoomEvent> cameras = {zoom(2, {0.5, 0.5})};
  EXPECT_EQ(ZoomResolver::resolve(cameras, 1, outside).center, (UnitPoint2{0.75, 0.25}));
}

}  // namespace
}  // namespace vx
