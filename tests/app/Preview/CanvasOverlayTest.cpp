// The canvas overlay on the offscreen platform over a real application model and package: each
// piece's drag is exactly one undo step (also one that first selects an outline), a press without
// travel reports nothing, and a piece removed mid-drag closes its bracket.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "app/Preview/CanvasOverlay.h"
#include "app/Preview/CanvasPiece.h"
#include "app/Preview/PreviewController.h"
#include "appmodel/OpenDocument.h"
#include "support/ManualPreviewTimers.h"
#include "tests/support/AppModelFixture.h"

namespace vx::canvas_overlay_widget_tests {

class CanvasOverlayWidgetTest : public testing::AppModelFixture {
 protected:
  ManualPreviewTimers timers{clock};
  std::unique_ptr<PreviewController> controller;
  std::unique_ptr<CanvasOverlay> overlay;
  Subscription follow;

  void SetUp() override {
    modelWithProject("Overlay");
    model->document().edit("Set up", [](DemoProject& p) {
      p.sourceSize = {1920, 1080};
      p.export_.size = {1920, 1080};
      p.screen.padding = 0;
    });
    PreviewController::Services services;
    services.clock = &clock;
    services.timers = &timers;
    services.mainQueue = &main;
    services.makesRenderer = false;
    controller = std::make_unique<PreviewController>(std::move(services));
    controller->update(*model->document().project.get());
    follow = model->document().project.subscribe([this](const std::optional<DemoProject>& p) {
      if (p) controller->update(*p);
    });
  }
  void TearDown() override {
    overlay.reset();
    follow.reset();
    controller.reset();
  }

  CanvasOverlay& show(EditorTool tool) {
    overlay = std::make_unique<CanvasOverlay>(*model, *controller, tool);
    overlay->resize(960, 540);
    overlay->show();
    QApplication::processEvents();
    return *overlay;
  }

  UUID addOverlay(OverlayKind kind) {
    Overlay o;
    o.id = UUID::random();
    o.kind = std::move(kind);
    o.start = 0;
    o.duration = 5;
    o.position = {0.5, 0.5};
    model->document().edit("Add", [&](DemoProject& p) { p.overlays.push_back(o); });
    return o.id;
  }

  std::size_t undoSteps() const { return model->document().undoStack.get().size(); }

  void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, overlay->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(overlay.get(), &event);
  }
  // A press at `from`, moves in `steps` steps to `to`, a release there.
  void drag(QPointF from, QPointF to, int steps = 5) {
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  }
};

TEST_F(CanvasOverlayWidgetTest, ACropDragIsOneUndoStep) {
  controller->setEditingCrop(true);
  show(EditorTool::background);
  ASSERT_TRUE(overlay->pieceValue("crop"));
  EXPECT_FALSE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
  const std::size_t before = undoSteps();
  // The right handle of the whole-frame crop, pulled in by a quarter.
  drag({960, 270}, {720, 270});
  EXPECT_EQ(undoSteps(), before + 1);
  EXPECT_EQ(model->document().gestureDepth.get(), 0);
  const auto& crop = model->document().project.get()->sourceCrop;
  ASSERT_TRUE(crop);
  EXPECT_NEAR(crop->width, 0.75, 1e-6);
  EXPECT_NEAR(crop->x, 0, 1e-9);
}

TEST_F(CanvasOverlayWidgetTest, APressWithoutTravelReportsNothing) {
  const UUID id = addOverlay(OverlayKind::blur({0.25, 0.25, 0.25, 0.25}, 6));
  model->document().selection.set(EditorSelection::overlay(id));
  show(EditorTool::zoom);
  const std::size_t before = undoSteps();
  const DemoProject project = *model->document().project.get();
  send(QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton);
  send(QEvent::MouseMove, {300.5, 200}, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {300.5, 200}, Qt::NoButton);
  EXPECT_EQ(undoSteps(), before);
  EXPECT_EQ(model->document().gestureDepth.get(), 0);
  EXPECT_EQ(*model->document().project.get(), project);
}

TEST_F(CanvasOverlayWidgetTest, ARegionDragAndItsBadge) {
  const UUID id = addOverlay(OverlayKind::highlight({0.25, 0.25, 0.25, 0.25}));
  model->document().selection.set(EditorSelection::overlay(id));
  show(EditorTool::zoom);
  const std::size_t before = undoSteps();
  drag({300, 200}, {400, 250});
  EXPECT_EQ(undoSteps(), before + 1);
  const auto& region =
      std::get<OverlayKind::Highlight>(model->document().project.get()->overlays[0].kind.value).region;
  EXPECT_NEAR(region.x, 0.25 + 100.0 / 960, 1e-6);
  EXPECT_NEAR(region.y, 0.25 + 50.0 / 540, 1e-6);
  // The badge deletes the region, as one more step.
  const OverlayPiece* badge = overlay->pieceValue("badge:" + id.uuidString());
  ASSERT_TRUE(badge);
  const QPointF middle(badge->geometry.x + 9, badge->geometry.y + 9);
  send(QEvent::MouseButtonPress, middle, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, middle, Qt::NoButton);
  EXPECT_TRUE(model->document().project.get()->overlays.empty());
  EXPECT_EQ(model->document().selection.get(), EditorSelection::none());
  EXPECT_EQ(undoSteps(), before + 2);
}

TEST_F(CanvasOverlayWidgetTest, DraggingAnOutlineSelectsItAndGoesOnAsItsEditorInOneStep) {
  const UUID id = addOverlay(OverlayKind::mask({0.25, 0.25, 0.25, 0.25}));
  show(EditorTool::privacy);
  const std::string key = "region:" + id.uuidString();
  ASSERT_EQ(overlay->pieceValue(key)->kind, OverlayPiece::Kind::outline);
  const std::size_t before = undoSteps();
  drag({300, 200}, {360, 230}, 6);
  EXPECT_EQ(model->document().selection.get(), EditorSelection::overlay(id));
  EXPECT_EQ(overlay->pieceValue(key)->kind, OverlayPiece::Kind::rectEditor);
  EXPECT_EQ(undoSteps(), before + 1);
  EXPECT_EQ(model->document().gestureDepth.get(), 0);
  const auto& region =
      std::get<OverlayKind::Mask>(model->document().project.get()->overlays[0].kind.value).region;
  EXPECT_NEAR(region.x, 0.25 + 60.0 / 960, 1e-6);
  EXPECT_NEAR(region.y, 0.25 + 30.0 / 540, 1e-6);
}

TEST_F(CanvasOverlayWidgetTest, AClickOnAnOutlineOnlySelects) {
  const UUID id = addOverlay(OverlayKind::box({0.25, 0.25, 0.25, 0.25}));
  show(EditorTool::privacy);
  const std::size_t before = undoSteps();
  send(QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton);
  send(QEvent::MouseMove, {301, 200}, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {301, 200}, Qt::NoButton);
  EXPECT_EQ(model->document().selection.get(), EditorSelection::overlay(id));
  EXPECT_EQ(undoSteps(), before);
}

TEST_F(CanvasOverlayWidgetTest, TextAndLoupeHandlesAndARedactionAreOneStepEach) {
  const UUID title = addOverlay(OverlayKind::title("Hello"));
  model->document().selection.set(EditorSelection::overlay(title));
  show(EditorTool::text);
  std::size_t before = undoSteps();
  drag({480, 270}, {240, 135});
  EXPECT_EQ(undoSteps(), before + 1);
  EXPECT_NEAR(model->document().project.get()->overlays[0].position.x, 0.25, 1e-6);

  ZoomEvent loupe;
  loupe.id = UUID::random();
  loupe.start = 0;
  loupe.duration = 5;
  loupe.style = ZoomStyle::loupe;
  loupe.center = {0.5, 0.5};
  model->document().edit("Loupe", [&](DemoProject& p) { p.zoomEvents.push_back(loupe); });
  model->document().selection.set(EditorSelection::zoom(loupe.id));
  controller->seek(1);
  QApplication::processEvents();
  const OverlayPiece* handle = overlay->pieceValue("loupe:" + loupe.id.uuidString());
  ASSERT_TRUE(handle);
  before = undoSteps();
  drag({handle->geometry.x, handle->geometry.y}, {handle->geometry.x + 40, handle->geometry.y + 20});
  EXPECT_EQ(undoSteps(), before + 1);
  EXPECT_NE(model->document().project.get()->zoomEvents[0].center, (UnitPoint2{0.5, 0.5}));

  RedactionTrack track;
  track.id = UUID::random();
  track.kind = SensitiveKind::email;
  track.start = 0;
  track.end = 10;
  track.keyframes = {RedactionKeyframe{0, NormalizedRect{0.5, 0.5, 0.2, 0.1}}};
  model->document().edit("Redaction", [&](DemoProject& p) { p.redactions.push_back(track); });
  model->document().selection.set(EditorSelection::redaction(track.id));
  overlay->setTool(EditorTool::privacy);
  ASSERT_EQ(overlay->pieceValue("redaction:" + track.id.uuidString())->kind, OverlayPiece::Kind::rectEditor);
  before = undoSteps();
  drag({560, 300}, {600, 320});
  EXPECT_EQ(undoSteps(), before + 1);
  EXPECT_GT(model->document().project.get()->redactions[0].rect(5)->x, 0.5);
}

TEST_F(CanvasOverlayWidgetTest, APieceRemovedMidDragClosesItsBracket) {
  const UUID id = addOverlay(OverlayKind::blur({0.25, 0.25, 0.25, 0.25}, 6));
  model->document().selection.set(EditorSelection::overlay(id));
  show(EditorTool::zoom);
  send(QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton);
  send(QEvent::MouseMove, {320, 200}, Qt::LeftButton);
  EXPECT_EQ(model->document().gestureDepth.get(), 1);
  model->document().selection.set(EditorSelection::none());
  EXPECT_EQ(model->document().gestureDepth.get(), 0);
  send(QEvent::MouseMove, {340, 200}, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {340, 200}, Qt::NoButton);
  EXPECT_EQ(model->document().gestureDepth.get(), 0);
}

TEST_F(CanvasOverlayWidgetTest, WhilePlayingThePointerGoesThrough) {
  addOverlay(OverlayKind::mask({0.25, 0.25, 0.25, 0.25}));
  show(EditorTool::privacy);
  EXPECT_FALSE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
  controller->play();
  EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(overlay->currentLayout().pieces.empty());
  controller->pause();
}

}  // namespace vx::canvas_overlay_widget_tests
