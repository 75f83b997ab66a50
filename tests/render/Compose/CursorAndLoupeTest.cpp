#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Project/DemoProject.h"
#include "render/Compose/ComposeFixtures.h"
#include "render/Compose/FrameComposer.h"

namespace vx {
namespace {

using ComposeFixtures::project;

TEST(PointerIdle, FadesAfterItStopsAndReturnsOnAMove) {
  DemoProject p = project(10);
  p.cursor.idleHideAfter = 2;
  // Moving until 1 s, still until 4 s, moving again from there.
  p.metadata.cursorSamples = ComposeFixtures::path(10, 0.05, [](double t) {
    const double x = t < 1 ? t : t < 4 ? 1 : 1 + (t - 4);
    return UnitPoint2{0.1 + 0.05 * x, 0.5};
  });
  const FrameComposer composer(p);
  EXPECT_EQ(composer.cursorOpacity(2.9), 1);
  EXPECT_NEAR(composer.cursorOpacity(3.2), 0.5, 1e-9);
  EXPECT_NEAR(composer.cursorOpacity(3.4), 0, 1e-12);
  EXPECT_EQ(composer.cursorOpacity(3.45), 0);
  EXPECT_EQ(composer.cursorOpacity(3.95), 0);
  EXPECT_EQ(composer.cursorOpacity(4.05), 1);
  EXPECT_EQ(composer.cursorOpacity(-1), 1);  // before the first sample the idle time is the time itself
  EXPECT_EQ(FrameComposer::lastMoveTimes(p.metadata.cursorSamples.get())[0], 0);
  p.cursor.idleHideAfter = 0;
  EXPECT_EQ(FrameComposer(p).cursorOpacity(3.4), 1);
}

TEST(PointerLoop, GlidesHomeOverTheEnd) {
  for (const double duration : {10.0, 2.0}) {
    DemoProject p = project(duration);
    p.cursor.loops = true;
    p.metadata.cursorSamples = ComposeFixtures::path(duration, 0.1, [&](double t) { return UnitPoint2{0.1 + 0.8 * t / duration, 0.5}; });
    const FrameComposer composer(p);
    const double glide = duration >= 4 ? 1 : 0.25 * duration;
    const double beforeGlide = duration - glide - 0.05;
    EXPECT_NEAR(composer.cursorSourcePosition(beforeGlide)->x, 0.1 + 0.8 * beforeGlide / duration, 1e-9) << duration;
    EXPECT_NEAR(composer.cursorSourcePosition(duration)->x, 0.1, 1e-12) << duration;
    const double mid = composer.cursorSourcePosition(duration - glide / 2)->x;
    EXPECT_GT(mid, 0.1);
    EXPECT_LT(mid, 0.9);
    p.cursor.loops = false;
    EXPECT_NEAR(FrameComposer(p).cursorSourcePosition(duration)->x, 0.9, 1e-12);
  }
}

TEST(PointerEdges, FadesOutsideTheContent) {
  const RectF content{100, 100, 1000, 500};
  EXPECT_EQ(FrameComposer::visibility({600, 300}, content), 1);
  EXPECT_EQ(FrameComposer::visibility({100, 100}, content), 1);
  EXPECT_NEAR(FrameComposer::visibility({95, 300}, content), 0.5, 1e-12);  // 1 % of 500 outside
  EXPECT_EQ(FrameComposer::visibility({600, 610}, content), 0);            // 2 %
  EXPECT_EQ(FrameComposer::visibility({600, 300}, {0, 0, 0, 10}), 0);
}

TEST(PointerBlur, OnlyForRealMovesAndAtMostFourPointerSizes) {
  DemoProject p = project(2);
  p.screen.padding = 0;
  p.cursor.motionBlur = 1;
  p.cursor.size = 1;
  // One pixel of canvas per frame (60 over a second), then a jump of 500 pixels within 0.01 s.
  p.metadata.cursorSamples = std::vector<CursorSample>{{0, {0.3, 0.5}}, {1.0, {0.3 + 60.0 / 1920, 0.5}}};
  const FrameComposer slow(p);
  EXPECT_EQ(slow.timelineState(0.5, 1.0 / 60, true).cursorBlur, VectorF{});
  p.metadata.cursorSamples = std::vector<CursorSample>{{0, {0.1, 0.5}}, {1.0, {0.1, 0.5}}, {1.01, {0.1 + 500.0 / 1920, 0.5}},
                                                       {2.0, {0.1 + 500.0 / 1920, 0.5}}};
  const FrameComposer jump(p);
  const FrameState s = jump.timelineState(1.01, 0.01, true);
  const double z = 1080 * 0.038;
  EXPECT_NEAR(std::hypot(s.cursorBlur.dx, s.cursorBlur.dy), 4 * z, 1e-9);
  EXPECT_GT(s.cursorBlur.dx, 0);
  EXPECT_EQ(jump.timelineState(1.01, 0, true).cursorBlur, VectorF{});  // no frame step, no blur
}

TEST(ClickHighlight, LastsAtLeastAnInstantAndTheLaterClickWins) {
  DemoProject p = project(5);
  p.cursor.clickDuration = 0;
  p.metadata.clicks = {ClickEvent(UUID::random(), 1, {0.2, 0.2}, MouseButton::left)};
  FrameComposer composer(p);
  EXPECT_TRUE(composer.timelineState(1.0, 0, true).activeClick);
  EXPECT_NEAR(composer.timelineState(1.04, 0, true).activeClick->progress, 0.8, 1e-9);
  EXPECT_FALSE(composer.timelineState(1.06, 0, true).activeClick);
  EXPECT_FALSE(composer.timelineState(0.99, 0, true).activeClick);

  p.cursor.clickDuration = 0.4;
  p.cursor.isVisible = false;  // clicks show without the pointer too
  p.metadata.clicks = {ClickEvent(UUID::random(), 1, {0.2, 0.2}, MouseButton::left),
                       ClickEvent(UUID::random(), 1.1, {0.7, 0.7}, MouseButton::left)};
  composer = FrameComposer(p);
  const FrameState first = composer.timelineState(1.05, 0, true);
  ASSERT_TRUE(first.activeClick);
  EXPECT_EQ(first.activeClick->position, (UnitPoint2{0.2, 0.2}));
  const FrameState second = composer.timelineState(1.1, 0, true);
  ASSERT_TRUE(second.activeClick);
  EXPECT_EQ(second.activeClick->position, (UnitPoint2{0.7, 0.7}));
  EXPECT_EQ(second.activeClick->progress, 0);
  EXPECT_EQ(second.activeClick->effect, p.cursor.clickEffect);
  EXPECT_EQ(second.clickRadiusPx, 0);
  EXPECT_NEAR(second.clickOpacity, p.cursor.clickColor.a, 1e-12);
  EXPECT_FALSE(second.cursorCanvasPoint);
  // A moment of work taken from the pictures was no press: the ring shown is the earlier click's.
  DemoProject inferred = p;
  inferred.metadata.clicks.mutate()[1].isInferred = true;
  const FrameState past = FrameComposer(inferred).timelineState(1.1, 0, true);
  ASSERT_TRUE(past.activeClick);
  EXPECT_EQ(past.activeClick->position, (UnitPoint2{0.2, 0.2}));
  p.cursor.clickEffect = ClickEffect::none;
  EXPECT_FALSE(FrameComposer(p).timelineState(1.1, 0, true).activeClick);
}

TEST(PointerCover, HiddenOverACameraPaneNotOverABubble) {
  DemoProject p = project(5);
  p.cameraAsset = "camera.mov";
  p.layout = CanvasLayout::split(SplitArrangement::cameraRight, 0.36);
  p.camera.isEnabled = true;
  // A point far right of the source lies under the camera pane once the screen pane is filled.
  p.metadata.cursorSamples = ComposeFixtures::path(5, 0.1, [](double) { return UnitPoint2{0.999, 0.5}; });
  p.metadata.clicks = {ClickEvent(UUID::random(), 1, {0.999, 0.5}, MouseButton::left)};
  FrameState s = FrameComposer(p).timelineState(1.1, 0, true);
  ASSERT_TRUE(s.cursorCanvasPoint);
  ASSERT_TRUE(s.cameraBubbleRect);
  if (s.cameraBubbleRect->minX() <= s.cursorCanvasPoint->x) {
    EXPECT_EQ(s.cursorOpacity, 0);
    EXPECT_EQ(s.clickOpacity, 0);
  }
  p.layout = CanvasLayout::single();
  p.camera.size = 0.45;
  p.metadata.cursorSamples = ComposeFixtures::path(5, 0.1, [](double) { return UnitPoint2{0.9, 0.85}; });
  s = FrameComposer(p).timelineState(1.1, 0, true);
  ASSERT_TRUE(s.cameraBubbleRect);
  ASSERT_GT(s.cursorCanvasPoint->x, s.cameraBubbleRect->minX());
  ASSERT_GT(s.cursorCanvasPoint->y, s.cameraBubbleRect->minY());
  EXPECT_EQ(s.cursorOpacity, 1);
}

TEST(Lens, MagnifiesInsideAndJoinsUpAtTheRim) {
  const PointF centre{500, 500};
  struct Case {
    double distance;
    double shownLow, shownHigh;
    double scaleLow, scaleHigh;
  };
  const std::vector<Case> cases = {
      {30, 60, 60, 2, 2},     {45, 78, 100, 1, 2},    {0, 0, 0, 2, 2},
      {100, 100, 100, 1, 1},  {150, 150, 150, 1, 1},  {38.9, 77.8, 77.8, 2, 2},
  };
  for (const Case& c : cases) {
    const auto shown = FrameComposer::throughLoupe({centre.x + c.distance, centre.y}, centre, 100, 2);
    const double d = shown.point.x - centre.x;
    EXPECT_GE(d, c.shownLow - 1e-9) << c.distance;
    EXPECT_LE(d, c.shownHigh + 1e-9) << c.distance;
    EXPECT_GE(shown.scale, c.scaleLow - 1e-12) << c.distance;
    EXPECT_LE(shown.scale, c.scaleHigh + 1e-12) << c.distance;
    EXPECT_EQ(shown.point.y, centre.y);
    if (c.distance == 45) {
      EXPECT_GT(shown.scale, 1);
      EXPECT_LT(shown.scale, 2);
      EXPECT_NEAR(d / 100 / shown.scale, 0.45, 1e-6);  // the displayed fraction over its magnification
    }
  }
  // No lens: no change.
  EXPECT_EQ(FrameComposer::throughLoupe({530, 500}, centre, 100, 1.0001).point, (PointF{530, 500}));
  EXPECT_EQ(FrameComposer::throughLoupe({530, 500}, centre, 0, 2).scale, 1);
}

TEST(Loupe, ClampsItsCentreIntoTheVisibleScreen) {
  DemoProject p = project(5);
  p.cameraAsset = "camera.mov";
  p.layout = CanvasLayout::split(SplitArrangement::cameraRight, 0.36);
  ZoomEvent loupe = ComposeFixtures::zoom(1, 3, 2, {0.999, 0.5});
  loupe.style = ZoomStyle::loupe;
  p.zoomEvents = {loupe};
  const FrameComposer composer(p);
  const FrameState s = composer.timelineState(2.5, 0, true);
  ASSERT_TRUE(s.loupe);
  ASSERT_TRUE(s.loupeCanvasCenter);
  const RectF visible = s.contentRect.intersection(s.clipRect);
  EXPECT_LE(s.loupeCanvasCenter->x, visible.maxX());
  EXPECT_GE(s.loupeCanvasCenter->x, visible.minX());
  EXPECT_LT(s.loupeCanvasCenter->x, composer.canvasPoint(loupe.center, s).x);
  EXPECT_NEAR(s.loupeRadiusPx, std::min(s.contentRect.width, s.contentRect.height) * s.loupe->radius, 1e-9);
  EXPECT_FALSE(composer.timelineState(0.5, 0, true).loupe);

  // The pointer under the lens is drawn where the lens shows it, as large as it magnifies.
  p.layout = CanvasLayout::single();
  p.zoomEvents[0].center = {0.5, 0.5};
  p.metadata.cursorSamples = ComposeFixtures::path(5, 0.1, [](double) { return UnitPoint2{0.505, 0.5}; });
  const FrameComposer lens(p);
  const FrameState under = lens.timelineState(2.5, 0, true);
  const PointF plain = lens.canvasPoint({0.505, 0.5}, under);
  EXPECT_NEAR(under.cursorCanvasPoint->x - under.loupeCanvasCenter->x,
              (plain.x - under.loupeCanvasCenter->x) * under.loupe->magnification, 1e-9);
  EXPECT_NEAR(under.cursorSizePx, 1080 * 0.038 * p.cursor.size * under.loupe->magnification, 1e-6);
}

}  // namespace
}  // namespace vx
