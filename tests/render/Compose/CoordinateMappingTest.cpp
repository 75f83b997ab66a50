#include <gtest/gtest.h>

#include <random>

#include "core/Project/DemoProject.h"
#include "render/Compose/ComposeFixtures.h"
#include "render/Compose/FrameComposer.h"

namespace vx {
namespace {

using ComposeFixtures::project;

FrameState stateWith(RectF content, double scale, UnitPoint2 centre) {
  FrameState s(0, {1920, 1080}, {1920, 1080});
  s.contentRect = content;
  s.camera = {scale, centre, 0, 0};
  return s;
}

TEST(CoordinateMapping, TheZoomCentreLandsInTheMiddle) {
  const FrameComposer composer(project(5));
  const FrameState s = stateWith({100, 50, 1000, 500}, 2, {0.4, 0.6});
  EXPECT_EQ(composer.canvasPoint({0.4, 0.6}, s), (PointF{600, 300}));
  EXPECT_NEAR(composer.canvasPoint({0.5, 0.6}, s).x, 600 + 0.2 * 1000, 1e-9);
  EXPECT_EQ(composer.sourcePoint({0, 0}, stateWith({}, 1, {0.2, 0.2})), UnitPoint2::center());  // a card's state

  // A rectangle given upside down still maps to one of positive size.
  const NormalizedRect r = composer.sourceRect({700, 400, -200, -100}, s);
  EXPECT_GT(r.width, 0);
  EXPECT_GT(r.height, 0);
  const RectF back = composer.canvasRect(r, s);
  EXPECT_NEAR(back.x, 500, 1e-9);
  EXPECT_NEAR(back.y, 300, 1e-9);
  EXPECT_NEAR(back.width, 200, 1e-9);
  EXPECT_NEAR(back.height, 100, 1e-9);
}

TEST(CoordinateMapping, ASourceCropCountsOnlyWhenLargeEnough) {
  DemoProject p = project(5);
  const FrameState s = stateWith({0, 0, 1000, 1000}, 1, {0.5, 0.5});
  p.sourceCrop = NormalizedRect{0.5, 0.5, 0.01, 0.5};
  EXPECT_EQ(FrameComposer(p).canvasPoint({0.25, 0.75}, s), FrameComposer(project(5)).canvasPoint({0.25, 0.75}, s));
  p.sourceCrop = NormalizedRect{0.5, 0.5, 0.5, 0.5};
  EXPECT_EQ(FrameComposer(p).canvasPoint({0.75, 0.75}, s), (PointF{500, 500}));
}

TEST(CoordinateMapping, SourceToCanvasAndBackIsTheIdentity) {
  std::mt19937 random(20261217);
  std::uniform_real_distribution<double> unit(0, 1);
  const FrameComposer plain(project(5));
  DemoProject cropped = project(5);
  cropped.sourceCrop = NormalizedRect{0.1, 0.2, 0.6, 0.5};
  const FrameComposer withCrop(cropped);
  for (int i = 0; i < 2000; ++i) {
    const RectF content{unit(random) * 400 - 100, unit(random) * 400 - 100, 1 + unit(random) * 3000,
                        1 + unit(random) * 2000};
    const double scale = i % 10 == 0 ? 0.0001 : 0.0001 + unit(random) * 8;
    const FrameState s = stateWith(content, scale, {unit(random), unit(random)});
    const UnitPoint2 p{unit(random) * 1.4 - 0.2, unit(random) * 1.4 - 0.2};
    for (const FrameComposer* composer : {&plain, &withCrop}) {
      const UnitPoint2 back = composer->sourcePoint(composer->canvasPoint(p, s), s);
      // Rounding grows with how far the zoom spreads the picture.
      const double tolerance = 1e-9 * (1 + 1 / scale);
      ASSERT_NEAR(back.x, p.x, tolerance) << i;
      ASSERT_NEAR(back.y, p.y, tolerance) << i;
    }
  }
}

}  // namespace
}  // namespace vx
