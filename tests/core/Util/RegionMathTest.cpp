#include "core/Util/RegionMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx::RegionMathTests {
namespace {

constexpr RectF screen{0, 0, 1440, 900};
constexpr double minimumSide = 16;
constexpr double tolerance = 1e-9;

void expectNear(const RectF& actual, const RectF& expected, double eps = tolerance) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.width, expected.width, eps);
  EXPECT_NEAR(actual.height, expected.height, eps);
}

TEST(RegionMathSelection, DragsOnTheScreen) {
  struct Case {
    const char* name;
    PointF from;
    PointF to;
    AspectLock lock;
    RectF expected;
  };
  const Case cases[] = {
      {"free drag up and left", {100, 100}, {50, 40}, AspectLock::free, {50, 40, 50, 60}},
      {"free click is a minimum square", {100, 100}, {100, 100}, AspectLock::free, {100, 100, 16, 16}},
      {"free click stops at the right edge", {1435, 100}, {1435, 100}, AspectLock::free, {1435, 100, 5, 16}},
      {"free drag past the corner is clipped",
       {1400, 800},
       {1600, 1000},
       AspectLock::free,
       {1400, 800, 40, 100}},
      {"free drag from off screen keeps the part on it",
       {-50, -50},
       {30, 5},
       AspectLock::free,
       {0, 0, 30, 16}},
      {"widescreen, width leads", {100, 100}, {260, 120}, AspectLock::widescreen, {100, 100, 160, 90}},
      {"widescreen, height leads",
       {100, 100},
       {120, 400},
       AspectLock::widescreen,
       {100, 100, 1600.0 / 3, 300}},
      {"vertical down-left, height stops at the bottom",
       {1400, 800},
       {1300, 850},
       AspectLock::vertical,
       {1343.75, 800, 56.25, 100}},
      {"square up-left raised to the minimum", {100, 100}, {90, 95}, AspectLock::square, {84, 84, 16, 16}},
      {"widescreen click", {100, 100}, {100, 100}, AspectLock::widescreen, {100, 100, 16, 9}},
      {"vertical click is taller than the minimum",
       {100, 100},
       {100, 100},
       AspectLock::vertical,
       {100, 100, 16, 16 / 0.5625}},
      {"widescreen, width limited by the room to the left",
       {300, 400},
       {-500, 420},
       AspectLock::widescreen,
       {0, 400, 300, 168.75}},
      // Less room than the minimum: the clip cuts the rectangle and its ratio is lost.
      {"widescreen near the right edge",
       {1430, 100},
       {1500, 110},
       AspectLock::widescreen,
       {1430, 100, 10, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectNear(RegionMath::selection(c.from, c.to, c.lock, screen, minimumSide), c.expected);
  }
}

TEST(RegionMathSelection, DragsThatMissTheBounds) {
  // A free miss is the zero rectangle, which the picker treats as nothing selected.
  const RectF free = RegionMath::selection({-50, -50}, {-10, -10}, AspectLock::free, screen, minimumSide);
  EXPECT_FALSE(free.isNull());
  EXPECT_EQ(free, (RectF{0, 0, 0, 0}));
  // A locked drag starting off screen grows away from it and overlaps nothing.
  EXPECT_TRUE(RegionMath::selection({-100, -100}, {-200, -200}, AspectLock::widescreen, screen, minimumSide)
                  .isNull());
}

TEST(RegionMathSelection, MinimumLimitedBySmallBoundsAndBoundsAnywhere) {
  expectNear(RegionMath::selection({2, 3}, {2, 3}, AspectLock::free, {0, 0, 10, 12}, minimumSide),
             {2, 3, 8, 9});
  // Bounds given with negative sides are the same bounds.
  const RectF offset{2000, 500, -400, -300};  // (1600, 200) to (2000, 500)
  expectNear(RegionMath::selection({1700, 300}, {1500, 100}, AspectLock::free, offset, minimumSide),
             {1600, 200, 100, 100});
  expectNear(RegionMath::selection({1990, 300}, {2100, 310}, AspectLock::widescreen, offset, minimumSide),
             {1990, 300, 10, 9});
}

TEST(RegionMathAlignment, WholeDevicePixelsWithEvenSizes) {
  struct Case {
    const char* name;
    RectF rect;
    double scale;
    RectF expected;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"odd pixel sizes lose a pixel", {10.3, 20.2, 100.4, 50.3}, 2, {10.5, 20, 100, 50}},
      {"tiny area becomes two pixels", {0, 0, 0.2, 0.2}, 2, {0, 0, 1, 1}},
      {"halves round away from zero", {0.25, 0.75, 10, 10}, 2, {0.5, 1, 10, 10}},
      {"negative origin", {-0.25, -10.3, 8, 8}, 2, {-0.5, -10.5, 8, 8}},
      {"fractional scale", {0, 0, 3, 3}, 1.5, {0, 0, 4 / 1.5, 4 / 1.5}},
      {"scale 1", {3.5, 4.4, 17.6, 9.2}, 1, {4, 4, 18, 8}},
      // The standardised origin: the raw one would move the area right by its width.
      {"negative sides", {110.7, 70.5, -100.4, -50.3}, 2, {10.5, 20, 100, 50}},
      {"zero scale falls back to whole points", {10.3, 20.2, 100.4, 50.3}, 0, {10, 20, 101, 51}},
      {"negative scale", {10.3, 20.2, 100.4, 50.3}, -2, {10, 20, 101, 51}},
      {"scale that is not a number", {10.3, 20.2, 100.4, 50.3}, nan, {10, 20, 101, 51}},
      {"whole points from negative sides", {110.7, 70.5, -100.4, -50.3}, 0, {10, 20, 101, 51}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RectF a = RegionMath::aligned(c.rect, c.scale);
    expectNear(a, c.expected);
    if (c.scale > 0) {
      for (double pixels : {a.width * c.scale, a.height * c.scale}) {
        EXPECT_NEAR(pixels, std::round(pixels), tolerance);
        EXPECT_EQ(std::fmod(std::round(pixels), 2), 0);
        EXPECT_GE(pixels, 2 - tolerance);
      }
    }
  }
}

TEST(RegionMathRatioError, FractionOfTheLocksRatio) {
  struct Case {
    RectF rect;
    AspectLock lock;
    double expected;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1080}, AspectLock::widescreen, 0},
      {{0, 0, 1000, 1000}, AspectLock::portrait, 0.25},
      {{0, 0, 101, 100}, AspectLock::square, 0.01},
      {{0, 0, 99, 100}, AspectLock::square, 0.01},
      {{0, 0, 1080, 1920}, AspectLock::vertical, 0},
      {{0, 0, 1000, 1000}, AspectLock::free, 0},
      {{0, 0, 1, 5000}, AspectLock::free, 0},
      {{0, 0, 100, 0}, AspectLock::widescreen, 0},
      {{0, 0, 0, 0}, AspectLock::square, 0},
      {{1920, 1080, -1920, -1080}, AspectLock::widescreen, 0},
      {{0, 0, 400, 300}, AspectLock::classic, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rect.width << "x" << c.rect.height << " " << rawValue(c.lock));
    EXPECT_NEAR(RegionMath::ratioError(c.rect, c.lock), c.expected, 1e-12);
  }
}

TEST(RegionMathResize, HandleDrags) {
  struct Case {
    const char* name;
    RectF area;
    ResizeHandle handle;
    SizeF translation;
    AspectLock lock;
    RectF expected;
  };
  using enum ResizeHandle;
  constexpr RectF wide{100, 100, 160, 90};
  const Case cases[] = {
      {"free corner", {100, 100, 200, 100}, topLeft, {50, 30}, AspectLock::free, {150, 130, 150, 70}},
      {"free edge clipped at the screen",
       {100, 100, 200, 100},
       right,
       {2000, 0},
       AspectLock::free,
       {100, 100, 1340, 100}},
      {"free edge stops at the minimum",
       {100, 100, 200, 100},
       bottom,
       {0, -500},
       AspectLock::free,
       {100, 100, 200, 16}},
      {"locked corner grows from the anchor",
       wide,
       bottomRight,
       {160, 0},
       AspectLock::widescreen,
       {100, 100, 320, 180}},
      {"locked corner keeps the opposite corner",
       wide,
       topLeft,
       {-50, 0},
       AspectLock::widescreen,
       {50, 71.875, 210, 118.125}},
      {"locked corner flips past the anchor",
       wide,
       bottomRight,
       {-260, -90},
       AspectLock::widescreen,
       {0, 100, 100, 56.25}},
      {"locked corner limited by the room above the anchor",
       wide,
       topRight,
       {2000, 0},
       AspectLock::widescreen,
       {100, 0, 190 * 16.0 / 9, 190}},
      {"locked right edge", wide, right, {80, 0}, AspectLock::widescreen, {100, 77.5, 240, 135}},
      {"locked top edge", wide, top, {0, -45}, AspectLock::widescreen, {60, 55, 240, 135}},
      {"locked left edge at the minimum", wide, left, {150, 0}, AspectLock::widescreen, {244, 140.5, 16, 9}},
      {"locked bottom edge crossing the top",
       wide,
       bottom,
       {0, -500},
       AspectLock::widescreen,
       {172, 100, 16, 9}},
      {"locked edge pushed back inside",
       {1200, 100, 160, 90},
       right,
       {500, 0},
       AspectLock::widescreen,
       {780, 0, 660, 371.25}},
      {"locked edge shrunk to the screen",
       {100, 100, 160, 90},
       bottom,
       {0, 5000},
       AspectLock::widescreen,
       {0, 90, 1440, 810}},
      {"area with negative sides",
       {260, 190, -160, -90},
       bottomRight,
       {160, 0},
       AspectLock::widescreen,
       {100, 100, 320, 180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectNear(RegionMath::resize(c.area, c.handle, c.translation, c.lock, screen, minimumSide), c.expected);
  }
}

// Whatever the handle, lock and drag, the area stays on the screen, keeps its lock's shape and is
// at least the minimum size.
TEST(RegionMathResize, StaysOnScreenInShapeAndAboveTheMinimum) {
  const RectF areas[] = {{100, 100, 160, 90}, {1200, 700, 200, 150}, {600, 300, 30, 400}};
  const SizeF drags[] = {{-3000, -3000}, {-50, 20}, {0, 0}, {40, -10}, {3000, 3000}, {-3000, 3000}};
  for (AspectLock lock : allCases<AspectLock>()) {
    const double r = ratio(lock).value_or(1);
    for (const RectF& area : areas) {
      for (ResizeHandle handle : allResizeHandles) {
        for (const SizeF& drag : drags) {
          SCOPED_TRACE(::testing::Message()
                       << rawValue(lock) << " handle " << static_cast<int>(handle) << " area " << area.x
                       << "," << area.y << " drag " << drag.width << "," << drag.height);
          const RectF result = RegionMath::resize(area, handle, drag, lock, screen, minimumSide);
          EXPECT_GE(result.minX(), screen.minX() - tolerance);
          EXPECT_GE(result.minY(), screen.minY() - tolerance);
          EXPECT_LE(result.maxX(), screen.maxX() + tolerance);
          EXPECT_LE(result.maxY(), screen.maxY() + tolerance);
          EXPECT_GE(result.width, minimumSide - tolerance);
          EXPECT_GE(result.height, (lock == AspectLock::free ? minimumSide : minimumSide / r) - tolerance);
          EXPECT_NEAR(RegionMath::ratioError(result, lock), 0, 1e-12);
        }
      }
    }
  }
}

TEST(RegionMathReshape, NewShapeAboutTheOldCentre) {
  struct Case {
    const char* name;
    RectF area;
    AspectLock lock;
    RectF expected;
  };
  const double w = std::sqrt(120000 * 16.0 / 9);
  const double h = w * 9 / 16;
  const Case cases[] = {
      {"same surface and centre",
       {100, 100, 400, 300},
       AspectLock::widescreen,
       {300 - w / 2, 250 - h / 2, w, h}},
      {"whole screen to square", screen, AspectLock::square, {270, 0, 900, 900}},
      {"whole screen to vertical shrinks to fit", screen, AspectLock::vertical, {466.875, 0, 506.25, 900}},
      {"tiny area raised to the minimum",
       {100, 100, 4, 4},
       AspectLock::vertical,
       {94, 102 - 128.0 / 9, 16, 256.0 / 9}},
      {"pushed inside at the corner", {1420, 870, 40, 40}, AspectLock::square, {1400, 860, 40, 40}},
      {"off-screen area brought back",
       {2000, 2000, 100, 100},
       AspectLock::classic,
       {1440 - 100 * std::sqrt(4.0 / 3), 900 - 100 / std::sqrt(4.0 / 3), 100 * std::sqrt(4.0 / 3),
        100 / std::sqrt(4.0 / 3)}},
      {"free is only clipped", {1400, 800, 100, 200}, AspectLock::free, {1400, 800, 40, 100}},
      {"zero width is only clipped", {100, 100, 0, 50}, AspectLock::widescreen, {100, 100, 0, 50}},
      {"negative sides read standardised",
       {500, 400, -400, -300},
       AspectLock::widescreen,
       {300 - w / 2, 250 - h / 2, w, h}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectNear(RegionMath::reshape(c.area, c.lock, screen, minimumSide), c.expected, 1e-9);
  }
  const RectF surface =
      RegionMath::reshape({100, 100, 400, 300}, AspectLock::widescreen, screen, minimumSide);
  EXPECT_NEAR(surface.width * surface.height, 120000, 1e-6);
  EXPECT_NEAR(surface.width, 461.88, 0.005);
  EXPECT_NEAR(surface.height, 259.81, 0.005);
}

TEST(RegionMathReshape, OutsideTheBoundsOrTooSmallForThem) {
  EXPECT_TRUE(RegionMath::reshape({2000, 2000, 10, 10}, AspectLock::free, screen, minimumSide).isNull());
  // Bounds too small for the minimum: the shape fits the bounds instead.
  const RectF small{0, 0, 10, 10};
  const RectF r = RegionMath::reshape({2, 2, 4, 4}, AspectLock::widescreen, small, minimumSide);
  EXPECT_LT(r.width, minimumSide);
  EXPECT_GE(r.minX(), 0);
  EXPECT_LE(r.maxX(), 10 + tolerance);
  EXPECT_NEAR(RegionMath::ratioError(r, AspectLock::widescreen), 0, 1e-12);
  EXPECT_NEAR(r.midX(), 4, tolerance);
  EXPECT_NEAR(r.midY(), 4, tolerance);
}

TEST(RegionMathMaximal, LargestCentredArea) {
  struct Case {
    RectF bounds;
    AspectLock lock;
    RectF expected;
  };
  const Case cases[] = {
      {screen, AspectLock::widescreen, {0, 45, 1440, 810}},
      {screen, AspectLock::vertical, {466.875, 0, 506.25, 900}},
      {screen, AspectLock::square, {270, 0, 900, 900}},
      {screen, AspectLock::portrait, {360, 0, 720, 900}},
      {screen, AspectLock::classic, {120, 0, 1200, 900}},
      {screen, AspectLock::free, screen},
      {{1440, 0, 1920, 1080}, AspectLock::widescreen, {1440, 0, 1920, 1080}},
      {{1440, 0, 1920, 1080}, AspectLock::square, {1860, 0, 1080, 1080}},
      {{1440, 900, -1440, -900}, AspectLock::square, {270, 0, 900, 900}},
      {{0, 0, 0, 900}, AspectLock::square, {0, 0, 0, 900}},
      {{5, 5, 100, 0}, AspectLock::widescreen, {5, 5, 100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bounds.x << "," << c.bounds.width << " " << rawValue(c.lock));
    expectNear(RegionMath::maximal(c.bounds, c.lock), c.expected);
  }
}

}  // namespace
}  // namespace vx::RegionMathTests
