#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/Project/CameraSetup.h"

namespace vx::CameraSetupTests {
namespace {

using P = CameraPlacement;

TEST(CameraSetup, NearestPlacementByNinths) {
  struct Case {
    double x, y;
    P expected;
  };
  const Case cases[] = {
      {0.5, 0.5, P::bottomRight},  // the centre ninth falls to a bottom corner
      {0.4, 0.5, P::bottomLeft},  {0.5, 0.1, P::top},
      {0.9, 0.9, P::bottomRight}, {0.1, 0.1, P::topLeft},
      {0.9, 0.1, P::topRight},    {0.1, 0.9, P::bottomLeft},
      {0.5, 0.9, P::bottom},      {0.1, 0.5, P::left},
      {0.9, 0.5, P::right},       {0.1, 2.0 / 3.0, P::left},  // a threshold belongs to the middle
      {1.0 / 3.0, 0.1, P::top},   {2.0 / 3.0, 2.0 / 3.0, P::bottomRight},
      {-0.5, 1.5, P::bottomLeft},  // outside the area: the nearest outer cell
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CameraSetup::nearestPlacement(c.x, c.y), c.expected) << c.x << "," << c.y;
  }
}

TEST(CameraSetup, FromABubbleOnAScreen) {
  const RectF main{0, 0, 1920, 1080};
  const RectF second{1920, -200, 1920, 1080};  // a display beside and above the main one
  struct Case {
    RectF bubble;  // on the main display
    double size;
    P placement;
  };
  const Case cases[] = {
      {{1700, 900, 100, 100}, 100.0 / 1080.0, P::bottomRight},
      {{100, 20, 40, 40}, 0.08, P::topLeft},  // y grows downwards: near y 0 is the top
      {{660, 240, 600, 600}, 0.45, P::bottomRight},
      {{910, 10, 100, 60}, 0.08, P::top},  // 60 ÷ 1080 is below the range
  };
  for (const Case& c : cases) {
    const CameraSetup setup = CameraSetup::from(c.bubble, main, CameraShape::wide, SceneLayout::split);
    EXPECT_DOUBLE_EQ(setup.size, c.size);
    EXPECT_EQ(setup.placement, c.placement);
    EXPECT_EQ(setup.shape, CameraShape::wide);
    EXPECT_EQ(setup.scene, SceneLayout::split);
    const RectF moved{c.bubble.x + second.x, c.bubble.y + second.y, c.bubble.width, c.bubble.height};
    EXPECT_EQ(CameraSetup::from(moved, second, CameraShape::wide, SceneLayout::split), setup);
  }
  // A screen with no area divides by 1, not 0.
  EXPECT_EQ(CameraSetup::from({0, 0, 0, 0}, {0, 0, 0, 0}, CameraShape::circle, SceneLayout::overlay).size,
            0.08);
}

TEST(CameraSetup, TheInitialiserClampsTheSizeButTheReaderDoesNot) {
  EXPECT_EQ(CameraSetup(0.5, CameraShape::circle, P::left, SceneLayout::overlay).size, 0.45);
  EXPECT_EQ(CameraSetup(0.01, CameraShape::circle, P::left, SceneLayout::overlay).size, 0.08);
  EXPECT_EQ(CameraSetup(0.3, CameraShape::circle, P::left, SceneLayout::overlay).size, 0.3);

  const auto read =
      decodeJSON<CameraSetup>(R"({"size":0.5,"shape":"square","placement":"top","scene":"cameraOnly"})");
  ASSERT_TRUE(read);
  CameraSetup expected(0.45, CameraShape::square, P::top, SceneLayout::cameraOnly);
  expected.size = 0.5;
  EXPECT_EQ(*read, expected);
  const auto text = encodeJSON(*read);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"placement":"top","scene":"cameraOnly","shape":"square","size":0.5})");
}

TEST(CameraSetup, ReadingFailures) {
  struct Case {
    const char* json;
    const char* described;
  };
  const Case cases[] = {
      {R"({"shape":"circle","placement":"top","scene":"split"})", "size: missing"},
      {R"({"size":0.2,"placement":"top","scene":"split"})", "shape: missing"},
      {R"({"size":0.2,"shape":"circle","scene":"split"})", "placement: missing"},
      {R"({"size":0.2,"shape":"circle","placement":"top"})", "scene: missing"},
      {R"({"size":null,"shape":"circle","placement":"top","scene":"split"})",
       "size: Expected Double value but found null instead."},
      {R"({"size":"0.2","shape":"circle","placement":"top","scene":"split"})",
       "size: Expected to decode Double but found a string instead."},
      {R"({"size":0.2,"shape":"circle","placement":"centre","scene":"split"})",
       "placement: Cannot initialize CameraPlacement from invalid String value centre"},
      {R"({"size":0.2,"shape":"circle","placement":"top","scene":"Split"})",
       "scene: Cannot initialize SceneLayout from invalid String value Split"},
  };
  for (const Case& c : cases) {
    const auto result = decodeJSON<CameraSetup>(c.json);
    ASSERT_FALSE(result) << c.json;
    EXPECT_EQ(result.error().describe(), c.described) << c.json;
  }
}

// The fields of a project document that a setup is carried into.
struct Project {
  std::optional<std::string> cameraAsset = "camera.mov";
  Size2 canvas{1920, 1080};
  CanvasLayout layout;
  CameraSettings camera;
};

TEST(CameraSetup, ApplyingSetsTheBaseSceneAndTheBubble) {
  struct Case {
    SceneLayout scene;
    Size2 canvas;
    CanvasLayout before;
    CanvasLayout layout;
    bool enabled, fills;
  };
  const CanvasLayout existing = CanvasLayout::split(SplitArrangement::cameraLeft, 0.5);
  const Case cases[] = {
      {SceneLayout::screenOnly, {1920, 1080}, existing, CanvasLayout::single(), false, false},
      {SceneLayout::overlay, {1920, 1080}, existing, CanvasLayout::single(), true, false},
      {SceneLayout::cameraOnly, {1920, 1080}, CanvasLayout::single(), CanvasLayout::single(), true, true},
      {SceneLayout::split,
       {1920, 1080},
       CanvasLayout::single(),
       CanvasLayout::split(SplitArrangement::cameraRight, 0.36),
       true,
       false},
      {SceneLayout::split,
       {1080, 1920},
       CanvasLayout::single(),
       CanvasLayout::split(SplitArrangement::cameraTop, 0.32),
       true,
       false},
      {SceneLayout::split,
       {1080, 1080},
       CanvasLayout::single(),
       CanvasLayout::split(SplitArrangement::cameraTop, 0.32),
       true,
       false},
      {SceneLayout::split, {1920, 1080}, existing, existing, true, false},
  };
  for (const Case& c : cases) {
    Project project;
    project.canvas = c.canvas;
    project.layout = c.before;
    project.camera.isEnabled = !c.enabled;
    project.camera.fillsCanvas = !c.fills;
    project.camera.position = UnitPoint2{0.2, 0.3};
    project.camera.look = CameraLook::film;
    CameraSetup(0.3, CameraShape::roundedSquare, P::topLeft, c.scene).apply(project);

    EXPECT_EQ(project.layout, c.layout) << rawValue(c.scene);
    EXPECT_EQ(project.camera.isEnabled, c.enabled) << rawValue(c.scene);
    EXPECT_EQ(project.camera.fillsCanvas, c.fills) << rawValue(c.scene);
    EXPECT_EQ(project.camera.size, 0.3);
    EXPECT_EQ(project.camera.shape, CameraShape::roundedSquare);
    EXPECT_EQ(project.camera.placement, P::topLeft);
    EXPECT_EQ(project.camera.position, std::nullopt);
    EXPECT_EQ(project.camera.look, CameraLook::film);  // the rest stays
  }
}

TEST(CameraSetup, ApplyingWithoutACameraRecordingChangesNothing) {
  Project project;
  project.cameraAsset.reset();
  project.camera.position = UnitPoint2{0.2, 0.3};
  const CameraSettings before = project.camera;
  CameraSetup(0.3, CameraShape::square, P::top, SceneLayout::cameraOnly).apply(project);
  EXPECT_EQ(project.camera, before);
  EXPECT_EQ(project.layout, CanvasLayout::single());
}

}  // namespace
}  // namespace vx::CameraSetupTests
