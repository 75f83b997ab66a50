#include <gtest/gtest.h>

#include <vector>

#include "core/Project/DemoProject.h"
#include "render/Compose/ComposeFixtures.h"
#include "render/Compose/FrameComposer.h"

namespace vx {
namespace {

using ComposeFixtures::project;

void expectRect(const RectF& got, const RectF& want, const char* what, double tolerance = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.width, want.width, tolerance) << what;
  EXPECT_NEAR(got.height, want.height, tolerance) << what;
}

TEST(ScenePanes, SplitsTheCanvasWithAGap) {
  struct Case {
    const char* name;
    CanvasLayout layout;
    double gap;
    RectF camera;
    RectF screen;
  };
  // 1920 × 1080; the gap is min(max(0.15 × the shortest pane side, 1), max(gap × 1920 / 2, 2)).
  const std::vector<Case> cases = {
      {"single", CanvasLayout::single(), 0.04, {}, {0, 0, 1920, 1080}},
      {"camera right at padding 0.04: gap 38.4", CanvasLayout::split(SplitArrangement::cameraRight, 0.36), 0.04,
       {1228.8 + 38.4, 38.4, 691.2 - 76.8, 1080 - 76.8}, {38.4, 38.4, 1228.8 - 76.8, 1080 - 76.8}},
      {"fraction 0.9 is held to 0.6", CanvasLayout::split(SplitArrangement::cameraTop, 0.9), 0,
       {2, 2, 1916, 648 - 4}, {2, 648 + 2, 1916, 432 - 4}},
      {"fraction 0.05 is raised to 0.15", CanvasLayout::split(SplitArrangement::cameraBottom, 0.05), 0,
       {2, 918 + 2, 1916, 162 - 4}, {2, 2, 1916, 918 - 4}},
      {"camera left, a gap limited by the panes", CanvasLayout::split(SplitArrangement::cameraLeft, 0.15), 0.5,
       {43.2, 43.2, 288 - 86.4, 1080 - 86.4}, {288 + 43.2, 43.2, 1632 - 86.4, 1080 - 86.4}},
  };
  for (const Case& c : cases) {
    const FrameComposer::Panes p = FrameComposer::panes({1920, 1080}, c.layout, c.gap);
    expectRect(p.camera, c.camera, c.name, 1e-6);
    expectRect(p.screen, c.screen, c.name, 1e-6);
  }
}

TEST(SceneGeometry, DeviceFrameFitsInsideThePaddingCentred) {
  DemoProject p = project(10);
  p.screen.padding = 0.05;
  p.screen.frame = DeviceFrame::macbook;
  p.screen.inset = 0.02;  // ignored under a device frame
  const FrameComposer composer(p);
  const FrameState s = composer.timelineState(1, 0, true);
  const FrameInsets bezel = insets(DeviceFrame::macbook);
  const double w = s.contentRect.width;
  EXPECT_NEAR(s.contentRect.width / s.contentRect.height, 1920.0 / 1080.0, 1e-9);
  EXPECT_NEAR(s.frameInsets.left, bezel.left * w, 1e-9);
  EXPECT_NEAR(s.frameInsets.right, bezel.left * w, 1e-9);
  EXPECT_NEAR(s.frameInsets.top, bezel.top * w, 1e-9);
  EXPECT_NEAR(s.frameInsets.bottom, bezel.bottom * w, 1e-9);
  // The outline is centred and its height is what limits it here: 90 % of the canvas.
  EXPECT_NEAR(s.clipRect.midX(), 960, 1e-9);
  EXPECT_NEAR(s.clipRect.midY(), 540, 1e-9);
  EXPECT_NEAR(s.clipRect.height, 0.9 * 1080, 1e-9);
  EXPECT_NEAR(s.clipRect.x, s.contentRect.x - s.frameInsets.left, 1e-9);
}

TEST(SceneGeometry, InsetBorderShrinksThePictureInsideItsFrame) {
  DemoProject p = project(10);
  p.screen.inset = 0.05;
  const FrameComposer composer(p);
  const FrameState s = composer.timelineState(1, 0, true);
  // The unscaled picture is the clip; the picture shrinks by the band, keeping its aspect.
  const RectF outer = s.clipRect;
  EXPECT_NEAR(s.contentRect.midX(), outer.midX(), 1e-9);
  EXPECT_NEAR(s.contentRect.height, outer.height * (outer.height - 0.1 * outer.width) / outer.height, 1e-9);
  EXPECT_NEAR(s.frameInsets.left, s.contentRect.x - outer.x, 1e-9);
  EXPECT_NEAR(s.frameInsets.bottom, outer.maxY() - s.contentRect.maxY(), 1e-9);
}

// A padding of half the canvas or more leaves no room for the picture: the frame then holds no
// screen, and no number of the state is undefined. (A recording stored without pixels still counts
// as 2 × 2.)
TEST(SceneGeometry, NoRoomOrNoPictureGivesNoScreenAndNoUndefinedNumber) {
  for (const double padding : {0.49, 0.5, 0.6, 1.0}) {
    for (const DeviceFrame frame : {DeviceFrame::none, DeviceFrame::macbook, DeviceFrame::browserDark}) {
      for (const Size2 source : {Size2{1920, 1080}, Size2{0, 0}, Size2{0, 1080}}) {
        DemoProject p = project(10);
        p.sourceSize = source;
        p.screen.padding = padding;
        p.screen.frame = frame;
        p.screen.inset = 0.03;
        p.camera.isEnabled = true;
        p.zoomEvents = {ComposeFixtures::zoom(0.5, 4, 2, {0.3, 0.3})};
        p.zoomEvents[0].style = ZoomStyle::loupe;
        p.metadata.cursorSamples = ComposeFixtures::path(10, 0.1, [](double t) { return UnitPoint2{t / 10, 0.5}; });
        p.metadata.clicks = {ClickEvent(UUID::random(), 1, {0.5, 0.5}, MouseButton::left)};
        const FrameComposer composer(p);
        for (const double t : {0.0, 1.0, 2.5, 9.9}) {
          const FrameState s = composer.state(t, 1.0 / 60);
          EXPECT_TRUE(ComposeFixtures::finite(s)) << padding << " " << rawValue(frame) << " " << source.width;
          if (padding >= 0.5) {
            EXPECT_EQ(s.contentRect.width, 0);
            EXPECT_EQ(s.contentRect.height, 0);
          } else {
            EXPECT_GT(s.contentRect.width, 0);
          }
        }
      }
    }
  }
}

TEST(SceneGeometry, SplitSceneWithoutCameraRecordingFallsBackToTheBubbleOrTheScreen) {
  DemoProject p = project(10);
  p.layout = CanvasLayout::split(SplitArrangement::cameraRight, 0.36);
  p.cameraAsset = "camera.mov";
  EXPECT_TRUE(FrameComposer(p).timelineState(1, 0, true).cameraIsFullPane);
  p.cameraAsset.reset();
  p.camera.isEnabled = true;
  FrameState s = FrameComposer(p).timelineState(1, 0, true);
  ASSERT_TRUE(s.cameraBubbleRect);
  EXPECT_FALSE(s.cameraIsFullPane);
  EXPECT_EQ(s.cameraChrome, 1);
  p.camera.isEnabled = false;
  EXPECT_FALSE(FrameComposer(p).timelineState(1, 0, true).cameraBubbleRect);
}

TEST(BubbleGeometry, SizeShapeAndPlace) {
  struct Case {
    const char* name;
    Size2 canvas;
    CameraShape shape;
    double size;
    bool cutout;
    double width, height, radius, chrome;
  };
  const std::vector<Case> cases = {
      {"circle 240 wide: radius 120", {1920, 1080}, CameraShape::circle, 240.0 / 1080, false, 240, 240, 120, 1},
      {"rounded square", {1920, 1080}, CameraShape::roundedSquare, 0.25, false, 270, 270, 0.18 * 270, 1},
      {"wide 0.6 on a portrait canvas is capped at 0.9 of the width", {1080, 1920}, CameraShape::wide, 0.6, false,
       972, 648, 0.12 * 648, 1},
      {"square", {1920, 1080}, CameraShape::square, 0.2, false, 216, 216, 0, 1},
      {"a cut-out camera has no corners, border or shadow", {1920, 1080}, CameraShape::circle, 0.2, true, 216, 216,
       0, 0},
  };
  for (const Case& c : cases) {
    DemoProject p = project(10);
    p.canvas = c.canvas;
    p.camera.isEnabled = true;
    p.camera.shape = c.shape;
    p.camera.size = c.size;
    p.camera.cutout = c.cutout;
    const FrameState s = FrameComposer(p).timelineState(1, 0, true);
    ASSERT_TRUE(s.cameraBubbleRect) << c.name;
    EXPECT_NEAR(s.cameraBubbleRect->width, c.width, 1e-9) << c.name;
    EXPECT_NEAR(s.cameraBubbleRect->height, c.height, 1e-9) << c.name;
    EXPECT_NEAR(s.cameraCornerRadius, c.radius, 1e-9) << c.name;
    EXPECT_EQ(s.cameraChrome, c.chrome) << c.name;
  }
}

TEST(BubbleGeometry, PlacementsAndFreePositions) {
  DemoProject p = project(10);
  p.camera.size = 0.2;      // 216 × 216
  p.camera.padding = 0.05;  // 96 on every side
  const FrameComposer composer(p);
  struct Case {
    CameraPlacement placement;
    double x, y;
  };
  const std::vector<Case> cases = {
      {CameraPlacement::bottomLeft, 96, 1080 - 96 - 216}, {CameraPlacement::bottomRight, 1920 - 96 - 216, 1080 - 96 - 216},
      {CameraPlacement::topLeft, 96, 96},                 {CameraPlacement::topRight, 1920 - 96 - 216, 96},
      {CameraPlacement::left, 96, (1080 - 216) / 2.0},    {CameraPlacement::right, 1920 - 96 - 216, (1080 - 216) / 2.0},
      {CameraPlacement::top, (1920 - 216) / 2.0, 96},     {CameraPlacement::bottom, (1920 - 216) / 2.0, 1080 - 96 - 216},
  };
  for (const Case& c : cases) {
    const RectF r = composer.placedBubbleRect(c.placement);
    EXPECT_NEAR(r.x, c.x, 1e-9) << rawValue(c.placement);
    EXPECT_NEAR(r.y, c.y, 1e-9) << rawValue(c.placement);
  }
  expectRect(composer.positionedBubbleRect({0, 0}), {0, 0, 216, 216}, "free (0, 0)");
  expectRect(composer.positionedBubbleRect({1, 1}), {1920 - 216, 1080 - 216, 216, 216}, "free (1, 1)");
  expectRect(composer.positionedBubbleRect({0.5, 0.5}), {960 - 108, 540 - 108, 216, 216}, "free centre");
}

TEST(SceneBlend, AnEnteringCameraGrowsFromSixtyPercentAsItFadesIn) {
  FrameComposer::SceneGeometry screen;
  screen.contentRect = {0, 0, 100, 100};
  FrameComposer::SceneGeometry overlay = screen;
  overlay.cameraBubbleRect = RectF{100, 100, 200, 100};
  overlay.cameraCornerRadius = 50;
  overlay.cameraChrome = 1;
  const auto in = FrameComposer::SceneGeometry::blend(screen, overlay, 0.25);
  ASSERT_TRUE(in.cameraBubbleRect);
  expectRect(*in.cameraBubbleRect, {200 - 70, 150 - 35, 140, 70}, "entering at 0.25");
  EXPECT_DOUBLE_EQ(in.cameraOpacity, 0.25);
  EXPECT_DOUBLE_EQ(in.cameraCornerRadius, 0.7 * 50);
  const auto out = FrameComposer::SceneGeometry::blend(overlay, screen, 0.25);
  expectRect(*out.cameraBubbleRect, {200 - 90, 150 - 45, 180, 90}, "leaving at 0.25");
  EXPECT_DOUBLE_EQ(out.cameraOpacity, 0.75);
  EXPECT_EQ(FrameComposer::SceneGeometry::blend(screen, overlay, 0), screen);
  EXPECT_EQ(FrameComposer::SceneGeometry::blend(screen, overlay, 1), overlay);
  EXPECT_FALSE(FrameComposer::SceneGeometry::blend(screen, screen, 0.5).cameraBubbleRect);

  // Through the composer: a cue to the overlay scene at 1 s, the canvas part-way into it.
  DemoProject p = project(10);
  p.layoutCues = {LayoutCue(UUID::random(), 1, SceneLayout::overlay)};
  const FrameComposer composer(p);
  const FrameState s = composer.timelineState(1.25, 0, true);
  ASSERT_GT(s.scene.progress, 0);
  ASSERT_LT(s.scene.progress, 1);
  ASSERT_TRUE(s.cameraBubbleRect);
  EXPECT_NEAR(s.cameraBubbleRect->width, (0.6 + 0.4 * s.scene.progress) * composer.bubbleSize().width, 1e-9);
  EXPECT_NEAR(s.cameraOpacity, s.scene.progress, 1e-12);
}

TEST(SpeechPresence, FollowsLoudLevelsAheadAndHolds) {
  EXPECT_TRUE(FrameComposer::speechPresence(std::vector<float>(5, 0.5F), false, 0.018F).empty());
  EXPECT_TRUE(FrameComposer::speechPresence({}, true, 0.018F).empty());

  const std::vector<double> silent = FrameComposer::speechPresence(std::vector<float>(6, 0.01F), true, 0.018F);
  EXPECT_EQ(silent, (std::vector<double>{0.75, 0.5, 0.25, 0, 0, 0}));

  std::vector<float> levels(24, 0.0F);
  levels[5] = 0.018F;  // exactly the threshold is loud
  const std::vector<double> got = FrameComposer::speechPresence(levels, true, 0.018F);
  const std::vector<double> want = {0.75, 0.5, 0.75, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                    1,    1,   1,    1, 1, 1, 0.75, 0.5, 0.25, 0, 0, 0};
  EXPECT_EQ(got, want);
}

TEST(SpeechPresence, ASilentSpeakersBubbleIsGoneFromThreeTenthsOn) {
  DemoProject p = project(3);
  p.camera.isEnabled = true;
  p.camera.hidesWhenSilent = true;
  p.metadata.micLevels = std::vector<float>(30, 0.001F);
  const FrameComposer composer(p);
  EXPECT_DOUBLE_EQ(composer.cameraPresence(0), 0.75 * 0.75 * (3 - 1.5));
  EXPECT_DOUBLE_EQ(composer.cameraPresence(0.1), 0.5);
  EXPECT_TRUE(composer.timelineState(0.1, 0, true).cameraBubbleRect);
  for (const double t : {0.3, 1.0, 2.9}) EXPECT_FALSE(composer.timelineState(t, 0, true).cameraBubbleRect) << t;
}

TEST(CameraVisibility, LateCameraStartFadesABubbleButNotAPane) {
  DemoProject p = project(5);
  p.camera.isEnabled = true;
  p.cameraOffset = 1;
  const FrameComposer composer(p);
  EXPECT_FALSE(composer.timelineState(0.5, 0, true).cameraBubbleRect);
  EXPECT_FALSE(composer.timelineState(1.0, 0, true).cameraBubbleRect);
  EXPECT_NEAR(composer.timelineState(1.15, 0, true).cameraOpacity, 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(composer.timelineState(1.3, 0, true).cameraOpacity, 1);

  p.cameraAsset = "camera.mov";
  p.layout = CanvasLayout::split(SplitArrangement::cameraTop, 0.3);
  const FrameState pane = FrameComposer(p).timelineState(0, 0, true);
  ASSERT_TRUE(pane.cameraBubbleRect);
  EXPECT_EQ(pane.cameraOpacity, 1);
}

TEST(CameraCrop, FollowsTheFaceInsideTheCrop) {
  struct Case {
    const char* name;
    UnitPoint2 face;
    double zoom;
    NormalizedRect crop;
    NormalizedRect want;
  };
  const std::vector<Case> cases = {
      {"centred face, zoom 2", {0.5, 0.5}, 2, {0, 0, 1, 1}, {0.25, 0.29, 0.5, 0.5}},
      {"face in the corner is pushed back inside", {0.95, 0.05}, 2, {0, 0, 1, 1}, {0.5, 0, 0.5, 0.5}},
      {"a zoom below 1 counts as 1", {0.5, 0.5}, 0.5, {0, 0, 1, 1}, {0, 0, 1, 1}},
      {"inside a crop", {0.2, 0.9}, 2, {0.1, 0.2, 0.6, 0.6}, {0.1, 0.5, 0.3, 0.3}},
  };
  for (const Case& c : cases) {
    DemoProject p = project(5);
    p.camera.isEnabled = true;
    p.camera.tracksFace = true;
    p.camera.faceZoom = c.zoom;
    p.camera.crop = c.crop;
    const NormalizedRect box{c.face.x - 0.05, c.face.y - 0.05, 0.1, 0.1};
    p.cameraFaces = std::vector<FaceSample>{{0, box, std::nullopt, std::nullopt}, {10, box, std::nullopt, std::nullopt}};
    const NormalizedRect got = FrameComposer(p).cameraCrop(2);
    EXPECT_NEAR(got.x, c.want.x, 1e-9) << c.name;
    EXPECT_NEAR(got.y, c.want.y, 1e-9) << c.name;
    EXPECT_NEAR(got.width, c.want.width, 1e-9) << c.name;
    EXPECT_NEAR(got.height, c.want.height, 1e-9) << c.name;
  }
  DemoProject p = project(5);
  p.camera.crop = {0.1, 0.1, 0.5, 0.5};
  EXPECT_EQ(FrameComposer(p).cameraCrop(1), p.camera.crop);  // not tracking: the crop as set
}

}  // namespace
}  // namespace vx
