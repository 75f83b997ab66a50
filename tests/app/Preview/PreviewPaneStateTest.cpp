// The preview pane's fitting, the transport bar's texts and the toolbar's items as tables.

#include <gtest/gtest.h>

#include "app/Preview/GLPreviewViewCoordinator.h"
#include "app/Preview/PreviewPaneLayout.h"
#include "app/Preview/PreviewToolbarState.h"
#include "app/Preview/TransportBarState.h"
#include "core/Project/DemoProject.h"

namespace vx::preview_pane_state_tests {

DemoProject paneProject(Size2 size, std::int64_t fps, double seconds) {
  DemoProject p;
  p.timeline = Timeline("recording.mov", seconds);
  p.export_.size = size;
  p.export_.fps = fps;
  return p;
}

TEST(PreviewPaneLayout, FitsTheCanvasInsideItsMargin) {
  struct Case {
    double width, height;
    Size2 canvas;
    double boxWidth, boxHeight, toolbarPadding;
  };
  const Case cases[] = {
      {1000, 600, {1920, 1080}, 973.6, 547.65, 6},
      {1000, 600, {1080, 1920}, 322.65, 573.6, 294.675},
      {300, 200, {1920, 1080}, 284, 159.75, 6},
      {3000, 2000, {1920, 1080}, 2960, 1665, 6},
      {20, 10, {1920, 1080}, 0, 0, 6},
      {1000, 600, {0, 1080}, 0, 0, 456},
  };
  for (const Case& c : cases) {
    const auto box = PreviewPaneLayout::fittedCanvas(c.width, c.height, c.canvas);
    EXPECT_NEAR(box.width, c.boxWidth, 1e-9) << c.width << "×" << c.height;
    EXPECT_NEAR(box.height, c.boxHeight, 1e-9) << c.width << "×" << c.height;
    EXPECT_NEAR(PreviewPaneLayout::toolbarTrailingPadding(c.width, box.width), c.toolbarPadding, 1e-9);
  }
  EXPECT_NEAR(PreviewPaneLayout::margin(1000, 600), 26.4, 1e-12);
  EXPECT_EQ(PreviewPaneLayout::canvasSize(nullptr), (Size2{1920, 1080}));
}

TEST(PreviewPaneLayout, APictureOfAnotherShapeIsLetterboxedNotSquashed) {
  struct Case {
    double width, height;
    Size2 picture;
    RectF drawn;
  };
  const Case cases[] = {
      // The 16:9 picture still shown in the new 9:16 box: full width, centred, at its own height.
      {360, 640, {1600, 900}, {0, 218.75, 360, 202.5}},
      // A 9:16 picture in a 16:9 box: pillarboxed.
      {640, 360, {900, 1600}, {218.75, 0, 202.5, 360}},
      // The right shape fills the box, also when the box's size was rounded to whole points.
      {640, 360, {1280, 720}, {0, 0, 640, 360}},
      {641, 360, {1280, 720}, {0, 0, 641, 360}},
      {400, 400, {1080, 1080}, {0, 0, 400, 400}},
      {400, 400, {0, 1080}, {}},
      {0, 400, {1080, 1080}, {}},
  };
  for (const Case& c : cases) {
    const RectF r = PreviewPaneLayout::pictureRect(c.width, c.height, c.picture);
    EXPECT_NEAR(r.x, c.drawn.x, 1e-9) << c.width << "×" << c.height;
    EXPECT_NEAR(r.y, c.drawn.y, 1e-9) << c.width << "×" << c.height;
    EXPECT_NEAR(r.width, c.drawn.width, 1e-9) << c.width << "×" << c.height;
    EXPECT_NEAR(r.height, c.drawn.height, 1e-9) << c.width << "×" << c.height;
  }
}

TEST(TransportBarState, TextsFollowThePlayheadAndTheProject) {
  const TransportBarState empty = transportBarState(nullptr, 3.5, false);
  EXPECT_EQ(empty.playSymbol, "play.fill");
  EXPECT_EQ(empty.playHelp, "Play  Space");
  EXPECT_EQ(empty.playAccessible, "Play");
  EXPECT_EQ(empty.durationText, "/ 0:00");
  EXPECT_FALSE(empty.formatText);
  EXPECT_EQ(empty.frameHelp, "Frame 210 at 60 fps");
  EXPECT_EQ(empty.goToEndTime, 3.5);

  const DemoProject p = paneProject({1920, 1080}, 30, 125);
  const TransportBarState playing = transportBarState(&p, 65.25, true);
  EXPECT_EQ(playing.playSymbol, "pause.fill");
  EXPECT_EQ(playing.playHelp, "Pause  Space");
  EXPECT_EQ(playing.playAccessible, "Pause");
  EXPECT_EQ(playing.timeText, "1:05.25");
  EXPECT_EQ(playing.durationText, "/ 2:05");
  EXPECT_EQ(playing.formatText, std::optional<std::string>("1920 × 1080 · 30 fps"));
  EXPECT_EQ(playing.goToEndTime, 125);

  struct FrameCase {
    double time;
    std::string help;
  };
  for (const FrameCase& c : {FrameCase{0, "Frame 0 at 30 fps"}, FrameCase{1.0, "Frame 30 at 30 fps"},
                             FrameCase{0.1, "Frame 3 at 30 fps"}}) {
    EXPECT_EQ(transportBarState(&p, c.time, false).frameHelp, c.help) << c.time;
  }
}

TEST(PreviewToolbarState, ItemsMenusAndTheCameraMenuOnlyWithACamera) {
  DemoProject p = paneProject({1920, 1080}, 30, 10);
  auto items = previewToolbarItems(&p, false);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind, PreviewToolbarItem::Kind::zoomMenu);
  EXPECT_EQ(items[0].help, "Add a zoom or a Glass Loupe at the playhead");
  EXPECT_EQ(items[0].accessible, std::optional<std::string>("Add zoom"));
  std::vector<std::string> titles;
  for (const auto& entry : items[0].menu) titles.push_back(entry.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Manual zoom", "Follow zoom", "Glass Loupe", "", "Auto zoom from clicks"}));
  EXPECT_EQ(items[0].menu[2].symbol, "magnifyingglass.circle");
  EXPECT_EQ(items[1].kind, PreviewToolbarItem::Kind::blurMask);
  EXPECT_EQ(items[1].symbol, "drop.fill");
  EXPECT_EQ(items[2].kind, PreviewToolbarItem::Kind::crop);
  EXPECT_FALSE(items[2].isOn);
  EXPECT_FALSE(items[2].accessible);
  EXPECT_TRUE(previewToolbarItems(&p, true)[2].isOn);

  p.cameraAsset = "camera.mov";
  items = previewToolbarItems(&p, false);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[1].kind, PreviewToolbarItem::Kind::cameraMenu);
  EXPECT_EQ(items[1].help, "Change the camera layout from here on");
  ASSERT_EQ(items[1].menu.size(), 4u);
  EXPECT_EQ(items[1].menu[2].title, "Split screen");
  EXPECT_EQ(items[1].menu[2].layout, SceneLayout::split);
  EXPECT_EQ(items[1].menu[3].symbol, "person.crop.rectangle");
}

TEST(PreviewToolbarState, ChoicesActAtTimelineTime) {
  DemoProject p = paneProject({1920, 1080}, 30, 10);
  EXPECT_EQ(previewToolbarActionTime(&p, 6), 6);
  p.intro = TitleCard{};
  p.intro->text = "Welcome";
  p.intro->duration = 2;
  EXPECT_EQ(previewToolbarActionTime(&p, 6), 4);
  EXPECT_EQ(previewToolbarActionTime(&p, 1), 0);
  EXPECT_EQ(previewToolbarActionTime(&p, 50), 10);
}

TEST(GLPreviewViewCoordinator, DrawsOnlyWhenTheRuleSays) {
  GLPreviewViewCoordinator c;
  EXPECT_TRUE(c.shouldDraw(false, 0, 0));   // the first refresh always draws
  EXPECT_FALSE(c.shouldDraw(false, 0, 0));  // unchanged while paused
  EXPECT_FALSE(c.shouldDraw(false, 0.5e-6, 0));
  EXPECT_TRUE(c.shouldDraw(false, 1.0e-6 + 1e-9, 0));
  EXPECT_TRUE(c.shouldDraw(false, 1.0e-6 + 1e-9, 1));  // a revision
  EXPECT_FALSE(c.shouldDraw(false, 1.0e-6 + 1e-9, 1));
  EXPECT_TRUE(c.shouldDraw(true, 1.0e-6 + 1e-9, 1));  // playing draws every refresh
  EXPECT_TRUE(c.shouldDraw(true, 1.0e-6 + 1e-9, 1));
  EXPECT_TRUE(c.shouldDraw(false, NAN, 1));
  c.forget();
  EXPECT_EQ(c.lastRevision(), -1);
  EXPECT_TRUE(c.shouldDraw(false, 2, 1));
}

}  // namespace vx::preview_pane_state_tests
