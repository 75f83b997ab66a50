// The preview view over a controller on the manual clock: a refresh asks the controller to draw
// only as the redraw rule says (paused: when the playhead or the revision moved; playing: every
// refresh), and a change of the proxy canvas makes the next refresh draw.

#include <gtest/gtest.h>

#include "app/Preview/GLPreviewView.h"
#include "app/Preview/PreviewController.h"
#include "core/Project/DemoProject.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "support/ManualPreviewTimers.h"

namespace vx::gl_preview_view_tests {

class GLPreviewViewTest : public ::testing::Test {
 protected:
  ManualClock clock;
  ManualMainQueue main;
  ManualPreviewTimers timers{clock};
  std::unique_ptr<PreviewController> controller;

  GLPreviewViewTest() {
    PreviewController::Services services;
    services.clock = &clock;
    services.timers = &timers;
    services.mainQueue = &main;
    services.makesRenderer = false;
    controller = std::make_unique<PreviewController>(std::move(services));
    DemoProject p;
    p.id = UUID::random();
    p.name = "View";
    p.timeline = Timeline("recording.mov", 10);
    p.assetDurations = {{"recording.mov", 10}};
    p.export_.size = {1920, 1080};
    controller->update(p);
  }
  ~GLPreviewViewTest() override {
    controller.reset();
    main.runPending();
  }
};

TEST_F(GLPreviewViewTest, RefreshesDrawOnlyAsTheRuleSays) {
  GLPreviewView view(*controller);
  view.resize(640, 360);

  // The first refresh draws; refreshes with nothing moved do not.
  view.refresh();
  EXPECT_EQ(view.drawCount(), 1);
  view.refresh();
  view.refresh();
  EXPECT_EQ(view.drawCount(), 1);

  // A seek moves the playhead: one more draw.
  controller->seek(2);
  view.refresh();
  view.refresh();
  EXPECT_EQ(view.drawCount(), 2);
  EXPECT_DOUBLE_EQ(view.coordinator().lastDrawnTime(), controller->time());

  // A new proxy canvas (1600 × 900) forgets what was drawn.
  controller->setPreviewSize(800, 450, 2);
  ASSERT_EQ(controller->previewCanvas(), (Size2{1600, 900}));
  view.refresh();
  view.refresh();
  EXPECT_EQ(view.drawCount(), 3);

  // While playing, every refresh draws.
  controller->play();
  main.runPending();
  ASSERT_TRUE(controller->isPlaying());
  for (int i = 0; i < 4; ++i) view.refresh();
  EXPECT_EQ(view.drawCount(), 7);

  // Paused again, only a move draws.
  controller->pause();
  view.refresh();
  const int afterPause = view.drawCount();
  view.refresh();
  EXPECT_EQ(view.drawCount(), afterPause);
}

}  // namespace vx::gl_preview_view_tests
