// A crop drag in a shown window on the test X server, with the pointer moved and pressed through
// XTest, is one undo step. The application's tests run offscreen, so this one runs its window in
// a child of the test program on the X platform and reads the child's verdict.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>

#include "app/Preview/CanvasOverlay.h"
#include "app/Preview/PreviewController.h"
#include "appmodel/OpenDocument.h"
#include "support/ChildTestOnXServer.h"
#include "support/ManualPreviewTimers.h"
#include "support/TestXServer.h"
#include "tests/support/AppModelFixture.h"

namespace vx::canvas_overlay_xvfb_tests {

constexpr const char* kChildVariable = "VEXMARA_PREVIEW_XTEST_CHILD";

class CanvasOverlayOnX : public testing::AppModelFixture {};

// Run only by the parent below, as its child in a window on the X server (hence disabled here).
TEST_F(CanvasOverlayOnX, DISABLED_ChildCropDragWithXTestInput) {
  ASSERT_TRUE(std::getenv(kChildVariable));
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  modelWithProject("Crop");
  model->document().edit("Set up", [](DemoProject& p) {
    p.sourceSize = {1920, 1080};
    p.export_.size = {1920, 1080};
    p.screen.padding = 0;
  });
  ManualPreviewTimers timers{clock};
  PreviewController::Services services;
  services.clock = &clock;
  services.timers = &timers;
  services.mainQueue = &main;
  services.makesRenderer = false;
  PreviewController controller(std::move(services));
  controller.update(*model->document().project.get());
  auto follow = model->document().project.subscribe([&](const std::optional<DemoProject>& p) {
    if (p) controller.update(*p);
  });
  controller.setEditingCrop(true);

  QWidget window;
  window.setWindowFlag(Qt::FramelessWindowHint);
  window.setGeometry(120, 80, 960, 540);
  auto* overlay = new CanvasOverlay(*model, controller, EditorTool::background, &window);
  overlay->setGeometry(0, 0, 960, 540);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(overlay->pieceValue("crop"));

  const testing::XServerLock xLock;
  testing::TestXClient x;
  const std::size_t before = model->document().undoStack.get().size();
  // The crop's right handle, pulled in by a quarter of the picture.
  const QPoint from = overlay->mapToGlobal(QPoint(958, 270));
  x.movePointer(static_cast<std::int16_t>(from.x()), static_cast<std::int16_t>(from.y()));
  x.sync();
  QTest::qWait(50);
  x.button(1, true);
  x.sync();
  QTest::qWait(50);
  for (int i = 1; i <= 6; ++i) {
    x.movePointer(static_cast<std::int16_t>(from.x() - 40 * i), static_cast<std::int16_t>(from.y()));
    x.sync();
    QTest::qWait(30);
  }
  x.button(1, false);
  x.sync();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (model->document().gestureDepth.get() != 0 || model->document().undoStack.get().size() == before) {
    if (std::chrono::steady_clock::now() > deadline) break;
    QTest::qWait(20);
  }
  EXPECT_EQ(model->document().undoStack.get().size(), before + 1);
  EXPECT_EQ(model->document().gestureDepth.get(), 0);
  const auto& crop = model->document().project.get()->sourceCrop;
  ASSERT_TRUE(crop);
  EXPECT_NEAR(crop->width, 1 - 240.0 / 960 - 2.0 / 960, 0.01);
}

TEST(CanvasOverlayOnXParent, ACropDragWithXTestIsOneUndoStep) {
  VX_REQUIRE_TEST_DISPLAY();
  int status = -1;
  const std::string output =
      testing::runChildTestOn(testing::testDisplay(), "CanvasOverlayOnX.DISABLED_ChildCropDragWithXTestInput",
                              status, {std::string(kChildVariable) + "=1"});
  testing::expectChildPassed(output, status);
  EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

}  // namespace vx::canvas_overlay_xvfb_tests
