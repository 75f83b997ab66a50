// Hover scrubbing with the real pointer: the timeline in a shown window on an X server of the
// test's own, moved over and clicked with XTest input. The window needs the xcb platform, so the
// test runs its disabled twin in a child process of this same program on that server.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <thread>

#include "app/Timeline/TimelineHeader.h"
#include "appmodel/OpenDocument.h"
#include "support/ChildTestOnXServer.h"
#include "support/PrivateXServer.h"
#include "support/XTestPointer.h"
#include "tests/app/Timeline/TimelineWidgetFixture.h"

namespace vx::timeline_xvfb_tests {

using namespace timeline_fixtures;
using namespace std::chrono_literals;

// Runs the child test `name` on a private X server of its own.
void expectChildPassesOnItsOwnServer(const std::string& name) {
  testing::expectXcbChildPassesWithoutManager("TimelinePointer.DISABLED_" + name);
}

TEST(TimelineXvfb, HoverClickAndLeaveWithThePointer) {
  VX_REQUIRE_XVFB();
  expectChildPassesOnItsOwnServer("HoverClickAndLeaveWithThePointer");
}

TEST(TimelineXvfb, AddZoomMenuLeavesTheButtonAtRest) {
  VX_REQUIRE_XVFB();
  expectChildPassesOnItsOwnServer("AddZoomMenuLeavesTheButtonAtRest");
}

TEST(TimelineXvfb, ABlocksMenuDismissedElsewhereGivesThePlayheadBack) {
  VX_REQUIRE_XVFB();
  expectChildPassesOnItsOwnServer("ABlocksMenuDismissedElsewhereGivesThePlayheadBack");
}

using testing::XTestPointer;

class TimelinePointer : public TimelineWidgetFixture {
 protected:
  // Runs the event loop and the model's queue until `done`, within a patient deadline.
  bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      main.runPending();
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  QPoint global(QPointF contentPoint) { return content().mapToGlobal(contentPoint.toPoint()); }
  QPoint outside() { return window->mapToGlobal(QPoint(window->width() + 40, window->height() + 40)); }
  bool near(double a, double b) { return std::abs(a - b) < 1e-6; }
  // The timeline with every lane, shown in the X server's corner.
  void openOnTheServer() {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    openTimeline(everyLane(), 1000, 420);
    window->move(0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
};

TEST_F(TimelinePointer, DISABLED_HoverClickAndLeaveWithThePointer) {
  openOnTheServer();
  if (HasFatalFailure()) return;
  XTestPointer pointer;
  ASSERT_TRUE(pointer.ok());
  pointer.moveTo(outside());

  // Hover, then leave: the playhead returns to where it rested.
  preview->seek(3);
  pointer.moveTo(global(at(10, LaneKind::text)));
  ASSERT_TRUE(waitFor([&] { return near(preview->time(), 10); })) << preview->time();
  EXPECT_TRUE(preview->isScrubbing());
  pointer.moveTo(outside());
  ASSERT_TRUE(waitFor([&] { return near(preview->time(), 3); })) << preview->time();
  EXPECT_FALSE(preview->isScrubbing());

  // Click, then leave: the playhead keeps the clicked time.
  pointer.moveTo(global(at(4, LaneKind::text)));
  ASSERT_TRUE(waitFor([&] { return near(preview->time(), 4); }));
  pointer.click();
  ASSERT_TRUE(
      waitFor([&] { return content().scrub().restingTime() && near(*content().scrub().restingTime(), 4); }));
  pointer.moveTo(outside());
  ASSERT_TRUE(waitFor([&] { return !content().scrub().restingTime(); }));
  EXPECT_TRUE(near(preview->time(), 4)) << preview->time();

  // Hover, play, leave while playing, pause, hover, leave: back to where the pause left the
  // playhead, never to where playback began.
  pointer.moveTo(global(at(6, LaneKind::text)));
  ASSERT_TRUE(waitFor([&] { return near(preview->time(), 6); }));
  preview->play();
  ASSERT_TRUE(preview->isPlaying());
  for (int i = 0; i < 30; ++i) {
    clock.advanceSeconds(1.0 / 60);
    timers.fireDue();
    main.runPending();
  }
  pointer.moveTo(outside());
  ASSERT_TRUE(waitFor([&] { return !content().scrub().restingTime() && !preview->isScrubbing(); }));
  preview->pause();
  const double paused = preview->time();
  EXPECT_GT(paused, 6.3);
  pointer.moveTo(global(at(12, LaneKind::text)));
  ASSERT_TRUE(waitFor([&] { return near(preview->time(), 12); }));
  pointer.moveTo(outside());
  ASSERT_TRUE(waitFor([&] { return !content().scrub().restingTime(); }));
  EXPECT_TRUE(near(preview->time(), paused)) << preview->time() << " paused at " << paused;
}

// A kind picked from the "Add zoom" menu with the real pointer, which then goes elsewhere: the
// button is drawn as it was before the pointer came, not with the frame of a hovered button.
TEST_F(TimelinePointer, DISABLED_AddZoomMenuLeavesTheButtonAtRest) {
  openOnTheServer();
  if (HasFatalFailure()) return;
  XTestPointer pointer;
  ASSERT_TRUE(pointer.ok());
  pointer.moveTo(outside());
  QToolButton* button = timeline->header()->addZoomButton();
  ASSERT_TRUE(waitFor([&] { return !button->underMouse(); }));
  const QImage resting = button->grab().toImage();
  const std::size_t zooms = (*model->document().project)->zoomEvents.size();

  // The menu runs its own event loop from the press: the pointer picks the item from a timer there.
  QMenu* menu = button->menu();
  QAction* loupe = nullptr;
  for (QAction* action : menu->actions())
    if (action->text() == "Glass Loupe") loupe = action;
  ASSERT_NE(loupe, nullptr);
  bool picked = false;
  QTimer picker;
  picker.setInterval(50);
  QObject::connect(&picker, &QTimer::timeout, [&] {
    if (picked || !menu->isVisible()) return;
    picked = true;
    pointer.moveTo(menu->mapToGlobal(menu->actionGeometry(loupe).center()));
    QTimer::singleShot(200, [&] { pointer.click(); });
  });
  picker.start();
  pointer.moveTo(button->mapToGlobal(QPoint(button->width() - 4, button->height() / 2)));
  ASSERT_TRUE(waitFor([&] { return button->underMouse(); }));
  pointer.click();
  ASSERT_TRUE(waitFor([&] { return picked && !menu->isVisible(); }));
  picker.stop();
  EXPECT_EQ((*model->document().project)->zoomEvents.size(), zooms + 1);

  pointer.moveTo(outside());
  EXPECT_TRUE(waitFor([&] { return button->grab().toImage() == resting; }));
  EXPECT_FALSE(button->underMouse());
}

// A block's menu, opened with the real pointer and dismissed by a click outside the timeline: the
// pointer went from the lanes to the menu and away, so the playhead goes back to where it rested
// rather than staying where the pointer only hovered on its way.
TEST_F(TimelinePointer, DISABLED_ABlocksMenuDismissedElsewhereGivesThePlayheadBack) {
  openOnTheServer();
  if (HasFatalFailure()) return;
  XTestPointer pointer;
  ASSERT_TRUE(pointer.ok());
  pointer.moveTo(outside());
  preview->seek(12);
  pointer.moveTo(global(at(3.5, LaneKind::zoom)));
  ASSERT_TRUE(waitFor([&] { return near(preview->time(), 3.5); })) << preview->time();

  // The menu runs its own event loop from the press: the pointer dismisses it from a timer there.
  bool dismissed = false;
  QTimer dismisser;
  dismisser.setInterval(50);
  QObject::connect(&dismisser, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (dismissed || !menu) return;
    dismissed = true;
    pointer.moveTo(outside());
    QTimer::singleShot(200, [&] { pointer.click(); });
  });
  dismisser.start();
  pointer.click(3);
  ASSERT_TRUE(waitFor([&] { return dismissed && !QApplication::activePopupWidget(); }));
  dismisser.stop();
  pointer.moveTo(outside() + QPoint(10, 10));

  EXPECT_TRUE(waitFor([&] { return near(preview->time(), 12); })) << preview->time();
  EXPECT_FALSE(preview->isScrubbing());
  EXPECT_EQ(doc().zoomEvents.size(), 1u);
}

}  // namespace vx::timeline_xvfb_tests
