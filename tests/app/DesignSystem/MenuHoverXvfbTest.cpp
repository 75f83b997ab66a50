// Controls that open a menu, driven with the real pointer on an X server of the test's own: a menu
// dismissed by a click elsewhere leaves its control at rest. The windows need the xcb platform, so
// each test runs its disabled twin in a child process of this same program on that server.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/DesignSystem/FieldMenu.h"
#include "app/Home/ProjectCard.h"
#include "support/ChildTestOnXServer.h"
#include "support/PrivateXServer.h"
#include "support/XTestPointer.h"

namespace vx::menu_hover_xvfb_tests {

using namespace std::chrono_literals;
using testing::XTestPointer;

// Runs the child test `name` on a private X server of its own.
void expectChildPassesOnItsOwnServer(const std::string& name) {
  testing::expectXcbChildPassesWithoutManager("MenuHoverPointer.DISABLED_" + name);
}

TEST(MenuHoverXvfb, AProjectCardsMenuDismissedElsewhereLeavesTheCardAtRest) {
  VX_REQUIRE_XVFB();
  expectChildPassesOnItsOwnServer("AProjectCardsMenuDismissedElsewhereLeavesTheCardAtRest");
}

TEST(MenuHoverXvfb, AFieldMenuDismissedElsewhereLeavesTheFieldAtRest) {
  VX_REQUIRE_XVFB();
  expectChildPassesOnItsOwnServer("AFieldMenuDismissedElsewhereLeavesTheFieldAtRest");
}

class MenuHoverPointer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_TRUE(pointer.ok());
  }
  // One control in a window in the X server's corner, the rest of the screen free for the click
  // that dismisses the menu.
  void show(QWidget* control) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(control);
    window->resize(320, 120);
    window->move(0, 0);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    pointer.moveTo(elsewhere());
  }
  // Runs the event loop until `done`, within a patient deadline.
  static bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  static QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
  QPoint elsewhere() const { return {900, 600}; }
  // Points at `control`, opens its menu with `button`, then dismisses it with a click far from both.
  void openAndDismissElsewhere(QWidget* control, uint8_t button) {
    pointer.moveTo(control->mapToGlobal(control->rect().center()));
    ASSERT_TRUE(waitFor([&] { return control->underMouse(); }));
    pointer.click(button);
    ASSERT_TRUE(waitFor([] { return openMenu() != nullptr; }));
    pointer.moveTo(elsewhere());
    pointer.click();
    ASSERT_TRUE(waitFor([] { return openMenu() == nullptr; }));
    pointer.moveTo(elsewhere() + QPoint(10, 10));
  }

  XTestPointer pointer;
  std::unique_ptr<QWidget> window;
};

TEST_F(MenuHoverPointer, DISABLED_AProjectCardsMenuDismissedElsewhereLeavesTheCardAtRest) {
  QThreadPool readers;
  auto* card =
      new ProjectCard(RecentProject{"/nowhere/Quarterly review.recproj", "Quarterly review", {}, false},
                      ProjectCard::Actions{}, readers);
  show(card);
  if (HasFatalFailure()) return;
  openAndDismissElsewhere(card, 3);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(waitFor([&] { return !card->isHovering(); }));
  readers.waitForDone();
}

TEST_F(MenuHoverPointer, DISABLED_AFieldMenuDismissedElsewhereLeavesTheFieldAtRest) {
  std::size_t chosen = 0;
  auto* field = new FieldMenu(ChoiceModel{{"Native", "Circle", "Glow"},
                                          [&]() -> std::optional<std::size_t> { return chosen; },
                                          [&](std::size_t index) { chosen = index; }});
  show(field);
  if (HasFatalFailure()) return;
  const QImage resting = field->grab().toImage();
  openAndDismissElsewhere(field, 1);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(waitFor([&] { return field->grab().toImage() == resting; }));
  EXPECT_EQ(chosen, 0u);
}

}  // namespace vx::menu_hover_xvfb_tests
