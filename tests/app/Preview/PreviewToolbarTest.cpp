// The preview toolbar over a real application model: each choice switches the tool first and then
// acts at the playhead's timeline time; the crop toggles the controller's crop editing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QToolButton>

#include "app/Preview/PreviewController.h"
#include "app/Preview/PreviewToolbar.h"
#include "appmodel/OpenDocument.h"
#include "support/ManualPreviewTimers.h"
#include "tests/support/AppModelFixture.h"

namespace vx::preview_toolbar_tests {

class PreviewToolbarTest : public testing::AppModelFixture {
 protected:
  ManualPreviewTimers timers{clock};
  std::unique_ptr<PreviewController> controller;
  std::vector<EditorTool> selected;

  void SetUp() override {
    modelWithProject("Toolbar");
    model->document().edit("Intro", [](DemoProject& p) {
      p.intro = TitleCard{};
      p.intro->text = "Welcome";
      p.intro->duration = 2;
    });
    PreviewController::Services services;
    services.clock = &clock;
    services.timers = &timers;
    services.mainQueue = &main;
    services.makesRenderer = false;
    controller = std::make_unique<PreviewController>(std::move(services));
    controller->update(*model->document().project.get());
  }
  void TearDown() override { controller.reset(); }

  std::unique_ptr<PreviewToolbar> toolbar() {
    return std::make_unique<PreviewToolbar>(*model, *controller,
                                            [this](EditorTool t) { selected.push_back(t); });
  }
};

TEST_F(PreviewToolbarTest, AGlassLoupeAtPlayheadSixBehindATwoSecondIntroStartsAtFour) {
  auto owned = toolbar();
  PreviewToolbar& bar = *owned;
  controller->seek(6);
  const auto& zoomMenu = bar.items().front().menu;
  bar.choose(zoomMenu[2]);
  EXPECT_EQ(selected, std::vector<EditorTool>{EditorTool::zoom});
  ASSERT_EQ(model->document().project.get()->zoomEvents.size(), 1u);
  EXPECT_EQ(model->document().project.get()->zoomEvents[0].style, ZoomStyle::loupe);
  EXPECT_NEAR(model->document().project.get()->zoomEvents[0].start, 4, 1e-9);

  bar.addBlurMask();
  EXPECT_EQ(selected.back(), EditorTool::privacy);
  ASSERT_EQ(model->document().project.get()->overlays.size(), 1u);
  EXPECT_NEAR(model->document().project.get()->overlays[0].start, 4, 1e-9);
}

TEST_F(PreviewToolbarTest, CropTogglesAndTheCameraMenuFollowsTheCameraRecording) {
  auto owned = toolbar();
  PreviewToolbar& bar = *owned;
  EXPECT_FALSE(bar.button(PreviewToolbarItem::Kind::cameraMenu));
  QToolButton* crop = bar.button(PreviewToolbarItem::Kind::crop);
  ASSERT_TRUE(crop);
  crop->click();
  EXPECT_TRUE(controller->editingCrop());
  crop->click();
  EXPECT_FALSE(controller->editingCrop());
  EXPECT_EQ(selected, (std::vector<EditorTool>{EditorTool::background, EditorTool::background}));

  model->document().edit("Camera", [](DemoProject& p) { p.cameraAsset = "camera.mov"; });
  ASSERT_TRUE(bar.button(PreviewToolbarItem::Kind::cameraMenu));
  QToolButton* camera = bar.button(PreviewToolbarItem::Kind::cameraMenu);
  EXPECT_EQ(camera->popupMode(), QToolButton::InstantPopup);
  EXPECT_EQ(camera->accessibleName(), "Camera layout");
  controller->seek(5);
  bar.choose(bar.items()[1].menu[2]);
  EXPECT_EQ(selected.back(), EditorTool::camera);
  const auto& cues = model->document().project.get()->layoutCues;
  ASSERT_FALSE(cues.empty());
  EXPECT_NEAR(cues.back().time, 3, 1e-9);
  EXPECT_EQ(cues.back().scene, SceneLayout::split);
}

}  // namespace vx::preview_toolbar_tests
