// The recorder's overlays and recording panels as pictures over a stand-in desktop (written to
// $VEXMARA_SHOTS_DIR/<name>.png at scale 2 when it is set), with what each shows.

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>
#include <QTest>

#include "app/DesignSystem/Theme.h"
#include "app/Recorder/AreaPicker.h"
#include "app/Recorder/AspectBar.h"
#include "app/Recorder/CameraBubble.h"
#include "app/Recorder/CameraBubbleModel.h"
#include "app/Recorder/CameraBubbleState.h"
#include "app/Recorder/CameraPreview.h"
#include "app/Recorder/CountdownView.h"
#include "app/Recorder/DisplayPicker.h"
#include "app/Recorder/RectRules.h"
#include "app/Recorder/RegionOutline.h"
#include "app/Recorder/SelectionOverlay.h"
#include "app/Recorder/StartCard.h"
#include "app/Recorder/WindowPicker.h"
#include "platform/camera/TestPatternCamera.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "support/Screenshots.h"

namespace vx {
namespace recorder_shots_tests {

constexpr int kWidth = 1280, kHeight = 800;

// Something to dim: a desktop with two windows.
class Desktop final : public QWidget {
 public:
  Desktop() { resize(kWidth, kHeight); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient sky(0, 0, kWidth, kHeight);
    sky.setColorAt(0, QColor(58, 92, 140));
    sky.setColorAt(1, QColor(140, 88, 120));
    p.fillRect(rect(), sky);
    for (const QRect& w : {QRect(120, 110, 560, 380), QRect(760, 260, 420, 300)}) {
      p.fillRect(w, QColor(245, 245, 247));
      p.fillRect(QRect(w.topLeft(), QSize(w.width(), 28)), QColor(220, 220, 224));
      p.setPen(QColor(80, 80, 90));
      for (int y = w.top() + 50; y < w.bottom() - 20; y += 22)
        p.drawLine(w.left() + 20, y, w.right() - 60, y);
    }
  }
};

ScreenInfo screen() { return {1, "Built-in Display", {0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}, 2}; }

// The overlay of `state` over the desktop.
struct Shot {
  Desktop desktop;
  SelectionOverlay* overlay;
  explicit Shot(const PickingState& state)
      : overlay(new SelectionOverlay(screen(), PickingActions{}, &desktop)) {
    overlay->setGeometry(desktop.rect());
    overlay->setState(state);
  }
};

TEST(RecorderShots, DisplayOverlayShowsTheHoveredScreensCard) {
  PickingState state;
  state.pickMode = PickMode::display;
  state.hoveredScreen = 1;
  state.selection = Selection::display(1);
  Shot shot(state);
  auto* picker = qobject_cast<DisplayPicker*>(shot.overlay->picker());
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->view().hovered);
  EXPECT_EQ(picker->card()->content().detail, "1280 × 800");
  EXPECT_LE(picker->card()->width(), StartCard::kMaximumRowWidth + 2 * StartCard::kPadding);
  testing::writeShot(shot.desktop, shot.desktop.size(), "recorder-display-overlay");
}

TEST(RecorderShots, WindowOverlayCutsOutThePickedWindow) {
  PickingState state;
  state.pickMode = PickMode::window;
  const PickableWindow window{5,
                              "Quarterly report — a very long document title that will not fit on the card",
                              "Text Editor",
                              0,
                              {120, 110, 560, 380}};
  state.selection = Selection::window(window);
  Shot shot(state);
  auto* picker = qobject_cast<WindowPicker*>(shot.overlay->picker());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->view().hole, (RectF{120, 110, 560, 380}));
  EXPECT_TRUE(picker->card()->isVisibleTo(&shot.desktop));
  EXPECT_LE(picker->card()->width(), StartCard::kMaximumRowWidth + 2 * StartCard::kPadding);
  testing::writeShot(shot.desktop, shot.desktop.size(), "recorder-window-overlay");
}

TEST(RecorderShots, AreaOverlayShowsHandlesReadoutCardAndAspectBar) {
  PickingState state;
  state.pickMode = PickMode::area;
  state.aspectLock = AspectLock::widescreen;
  state.hoveredScreen = 1;
  state.selection = Selection::area(1, {240, 140, 640, 360});
  Shot shot(state);
  auto* picker = qobject_cast<AreaPicker*>(shot.overlay->picker());
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->aspectBar()->isVisibleTo(&shot.desktop));
  EXPECT_EQ(picker->readout()->text(), (SizeReadoutText{"1280 × 720", "16:9"}));
  EXPECT_EQ(picker->card()->content().title, "16:9 area · YouTube, X, docs");
  testing::writeShot(shot.desktop, shot.desktop.size(), "recorder-area-overlay");

  // Before any area: the hint and the bar on the hovered screen.
  PickingState empty = state;
  empty.selection.reset();
  Shot none(empty);
  auto* bare = qobject_cast<AreaPicker*>(none.overlay->picker());
  EXPECT_EQ(bare->view().hint, "Drag to select a 16:9 area · Esc to cancel");
  EXPECT_FALSE(bare->readout()->isVisibleTo(&none.desktop));
  testing::writeShot(none.desktop, none.desktop.size(), "recorder-area-overlay-empty");
}

TEST(RecorderShots, AreaGestureDrawsTheSelectionAndHidesTheCardWhileDragging) {
  PickingState state;
  state.pickMode = PickMode::area;
  Desktop desktop;
  SelectionOverlay* overlay = nullptr;
  PickingActions actions;
  actions.setSelection = [&](std::optional<Selection> s) {
    state.selection = std::move(s);
    overlay->setState(state);
  };
  overlay = new SelectionOverlay(screen(), actions, &desktop);
  overlay->setGeometry(desktop.rect());
  overlay->setState(state);
  desktop.show();
  auto* picker = qobject_cast<AreaPicker*>(overlay->picker());
  QTest::mousePress(picker, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(picker, QPoint(300, 250));
  EXPECT_EQ(state.selection, Selection::area(1, {100, 100, 200, 150}));
  EXPECT_FALSE(picker->card()->isVisibleTo(&desktop));
  QTest::mouseRelease(picker, Qt::LeftButton, {}, QPoint(300, 250));
  EXPECT_TRUE(picker->card()->isVisibleTo(&desktop));
  // A press inside moves it, from where it was.
  QTest::mousePress(picker, Qt::LeftButton, {}, QPoint(150, 150));
  QTest::mouseMove(picker, QPoint(180, 160));
  QTest::mouseRelease(picker, Qt::LeftButton, {}, QPoint(180, 160));
  EXPECT_EQ(state.selection, Selection::area(1, {130, 110, 200, 150}));
  // A bare click elsewhere starts a new area of the least side, replacing the old one.
  QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(900, 600));
  ASSERT_TRUE(state.selection && state.selection->asArea());
  EXPECT_EQ(state.selection->asArea()->rect.width, 16);
  EXPECT_EQ(state.selection->asArea()->rect.height, 16);
}

TEST(RecorderShots, TheAspectBarsChipsAndFillScreenWriteThroughTheActions) {
  PickingState state;
  state.pickMode = PickMode::area;
  state.hoveredScreen = 1;
  Desktop desktop;
  SelectionOverlay* overlay = nullptr;
  PickingActions actions;
  actions.setSelection = [&](std::optional<Selection> s) {
    state.selection = std::move(s);
    overlay->setState(state);
  };
  actions.setAspectLock = [&](AspectLock lock) {
    state.aspectLock = lock;
    overlay->setState(state);
  };
  overlay = new SelectionOverlay(screen(), actions, &desktop);
  overlay->setGeometry(desktop.rect());
  overlay->setState(state);
  desktop.show();
  auto* bar = qobject_cast<AreaPicker*>(overlay->picker())->aspectBar();
  ASSERT_TRUE(bar->isVisibleTo(&desktop));
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->chipRects()[3].center().toPoint());
  EXPECT_EQ(state.aspectLock, AspectLock::square);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->fillRect().center().toPoint());
  EXPECT_EQ(state.selection, Selection::area(1, {240, 0, 800, 800}));
  // Without a pick mode the overlay shows nothing at all.
  state.pickMode.reset();
  overlay->setState(state);
  EXPECT_EQ(overlay->picker(), nullptr);
}

TEST(RecorderShots, CountdownShowsItsNumberInADisc) {
  Desktop desktop;
  Observable<CaptureState> captureState{CaptureState::countdown(3)};
  auto* view = new CountdownView(captureState, &desktop);
  view->setGeometry(desktop.rect());
  EXPECT_EQ(view->number(), 3);
  testing::writeShot(desktop, desktop.size(), "recorder-countdown");
}

TEST(RecorderShots, OutlineFramesTheRecordedArea) {
  Desktop desktop;
  auto* outline = new RegionOutline(&desktop);
  outline->setGeometry(236, 136, 648, 368);
  testing::writeShot(desktop, desktop.size(), "recorder-outline");
}

TEST(RecorderShots, CameraBubbleShowsTheTestPatternWithItsControls) {
  ManualMainQueue main;
  CameraPreview preview(std::make_shared<TestPatternCameraDevices>(), main);
  CameraBubbleModel model(RecordSettings{});
  for (const auto& [shape, name] : {std::pair{CameraShape::circle, "recorder-camera-bubble"},
                                    std::pair{CameraShape::wide, "recorder-camera-bubble-wide"}}) {
    model.setShape(shape);
    QWidget backdrop;
    backdrop.resize(360, 220);
    backdrop.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(58, 92, 140));
    backdrop.setPalette(palette);
    auto* bubble = new CameraBubble(preview, model, &backdrop);
    bubble->setGeometry(20, 20, static_cast<int>(CameraBubbleRules::width(180, shape)), 180);
    backdrop.show();
    preview.start(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const auto p = preview.picture();
          return p && p->width == bubble->width();
        },
        30'000));
    QTest::qWait(80);
    bubble->setHovering(true);
    QTest::qWait(300);
    EXPECT_TRUE(bubble->hovering());
    testing::writeShot(backdrop, backdrop.size(), name);
  }
  preview.stop();
}

}  // namespace recorder_shots_tests
}  // namespace vx

namespace vx {
namespace recorder_repaint_tests {

// Collects the regions a widget is asked to paint.
class PaintLog final : public QObject {
 public:
  QRegion painted;
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted += static_cast<QPaintEvent*>(event)->region();
      ++paints;
    }
    return false;
  }
};

TEST(OverlayRepaint, APointerMoveToAnotherWindowRepaintsOnlyTheTwoHoles) {
  const ScreenInfo screen{1, "screen", {0, 0, 1280, 800}, {0, 0, 1280, 800}, 1};
  const PickableWindow a{1, "A", "a", 0, {100, 100, 300, 200}}, b{2, "B", "b", 0, {700, 400, 300, 200}};
  PickingState state;
  state.pickMode = PickMode::window;
  SelectionOverlay* overlay = nullptr;
  PickingActions actions;
  actions.windowAt = [&](PointF p) -> std::optional<PickableWindow> {
    for (const auto& w : {a, b}) {
      if (RectRules::contains(w.rect, p)) return w;
    }
    return std::nullopt;
  };
  actions.setHoveredWindow = [&](std::optional<PickableWindow> w) {
    if (w == state.hoveredWindow) return;
    state.hoveredWindow = std::move(w);
    overlay->setState(state);
  };
  SelectionOverlay top(screen, actions);
  overlay = &top;
  top.setState(state);
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  QTest::mouseMove(top.picker(), QPoint(150, 150));
  QApplication::processEvents();
  PaintLog log;
  top.picker()->installEventFilter(&log);
  QTest::mouseMove(top.picker(), QPoint(800, 500));
  QTest::qWait(50);
  ASSERT_GT(log.paints, 0);
  EXPECT_EQ(state.hoveredWindow, b);
  // The old and the new hole with a small margin, nothing of the rest of the screen.
  EXPECT_TRUE(log.painted.contains(QRect(100, 100, 300, 200)));
  EXPECT_TRUE(log.painted.contains(QRect(700, 400, 300, 200)));
  EXPECT_FALSE(log.painted.contains(QPoint(640, 50)));
  long long area = 0;
  for (const QRect& r : log.painted) area += static_cast<long long>(r.width()) * r.height();
  EXPECT_LT(area, 1280LL * 800 / 4);
  // Moving within the same window paints nothing.
  log.painted = QRegion();
  log.paints = 0;
  QTest::mouseMove(top.picker(), QPoint(820, 520));
  QTest::qWait(50);
  EXPECT_EQ(log.paints, 0);
}

}  // namespace recorder_repaint_tests
}  // namespace vx
