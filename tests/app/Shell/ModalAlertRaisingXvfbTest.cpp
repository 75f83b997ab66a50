// Alerts and the windows about them on a real X server: an alert that holds the whole application,
// put up while no window was shown (a damaged project a later launch asked to open), stays in front
// when a main window is brought forward after it, without a window manager and under openbox; an
// alert over a sheet gives the keyboard back to the sheet. The half that needs Qt on that server
// runs in a child process of this same program (a DISABLED_ test), since this process's
// application runs offscreen.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include "app/DesignSystem/AlertBox.h"
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/DesignSystem/Alerter.h"
#include "app/Editor/SaveDialogs.h"
#include "app/Model/SheetWindow.h"
#include "app/Shell/ModelAlerts.h"
#include "app/Shell/WindowRaising.h"
#include "support/ChildTestOnXServer.h"
#include "support/PrivateXServer.h"
#include "support/TestXServer.h"

namespace vx::modal_alert_raising_tests {

using testing::expectChildPassesUnderOpenbox;
using testing::expectChildPassesWithoutManager;

TEST(ModalAlertRaisingXvfb, AnAlertOfTheApplicationStaysInFrontOfTheWindowBroughtForward) {
  VX_REQUIRE_XVFB();
  expectChildPassesWithoutManager("ModalAlertRaisingChild.DISABLED_AlertStaysInFront");
}

TEST(ModalAlertRaisingXvfb, AnAlertOfTheApplicationStaysInFrontOfTheWindowBroughtForwardUnderOpenbox) {
  VX_REQUIRE_XVFB();
  if (!testing::openboxInstalled()) GTEST_SKIP() << "openbox is not installed";
  expectChildPassesUnderOpenbox("ModalAlertRaisingChild.DISABLED_AlertStaysInFront");
}

// Without a window manager the keyboard falls to the root window as an alert goes, unless someone
// gives it back: over the export sheet, to the sheet, since the window under it takes no keys while
// the sheet is up, and Escape would no longer close the sheet.
TEST(ModalAlertRaisingXvfb, AnAlertOverASheetGivesTheKeyboardBackToTheSheet) {
  VX_REQUIRE_XVFB();
  expectChildPassesWithoutManager("KeysBackChild.DISABLED_KeysBackToTheSheet");
}

// The alert itself takes the keyboard as it comes up over the sheet, so that Return answers it.
TEST(ModalAlertRaisingXvfb, AnAlertOverASheetTakesTheKeyboard) {
  VX_REQUIRE_XVFB();
  expectChildPassesWithoutManager("KeysBackChild.DISABLED_TheAlertTakesTheKeys");
}

TEST(ModalAlertRaisingXvfb, AnAlertOverASheetTakesTheKeyboardUnderOpenbox) {
  VX_REQUIRE_XVFB();
  if (!testing::openboxInstalled()) GTEST_SKIP() << "openbox is not installed";
  expectChildPassesUnderOpenbox("KeysBackChild.DISABLED_TheAlertTakesTheKeys");
}

// The same for the export's file dialog, asked for from the export sheet: after it, Escape closes
// the sheet again.
TEST(ModalAlertRaisingXvfb, TheExportsFileDialogGivesTheKeyboardBackToTheSheet) {
  VX_REQUIRE_XVFB();
  expectChildPassesWithoutManager("KeysBackChild.DISABLED_KeysBackAfterTheFileDialog");
}

// Where the window manager keeps its stacking list, that order (bottom to top); on a bare server the
// root's children.
std::vector<xcb_window_t> stackingOrder(testing::TestXClient& x) {
  auto* reply = xcb_get_property_reply(
      x.get(),
      xcb_get_property(x.get(), 0, x.root(), x.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 1024),
      nullptr);
  std::vector<xcb_window_t> result;
  if (reply && reply->type == XCB_ATOM_WINDOW) {
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    result.assign(windows, windows + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return result.empty() ? x.stacking() : result;
}

TEST(ModalAlertRaisingChild, DISABLED_AlertStaysInFront) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  testing::TestXClient x(std::getenv("DISPLAY"));
  // As the shell does when the project a later launch names cannot be read while no main window is
  // shown: the error comes up for the whole application, then the main window comes forward.
  std::unique_ptr<AlertBox> alert(MessageBoxAlerter::makeBox(
      ModelAlerts::errorAlert("The project file isn't in the correct format: project.json: The given data "
                              "was not valid JSON."),
      nullptr));
  alert->setWindowModality(Qt::ApplicationModal);
  alert->open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(alert.get(), 20000));
  const auto alertID = static_cast<xcb_window_t>(alert->winId());
  QWidget main;
  main.resize(900, 600);
  WindowRaising::bringForward(&main);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 20000));
  const auto mainID = static_cast<xcb_window_t>(main.winId());

  // The window manager reparents both into frames and restacks them as it gets to it.
  QElapsedTimer waited;
  waited.start();
  const auto alertAbove = [&] {
    const std::vector<xcb_window_t> order = stackingOrder(x);
    const auto mainAt = std::find(order.begin(), order.end(), mainID);
    const auto alertAt = std::find(order.begin(), order.end(), alertID);
    return mainAt != order.end() && alertAt != order.end() && alertAt > mainAt;
  };
  while (!alertAbove() && waited.elapsed() < 5000) QTest::qWait(50);
  QTest::qWait(200);
  EXPECT_TRUE(alertAbove()) << "the alert is buried under the window it blocks";
}

xcb_window_t inputFocus(testing::TestXClient& x) {
  auto* reply = xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr);
  const xcb_window_t focus = reply ? reply->focus : xcb_window_t{XCB_WINDOW_NONE};
  std::free(reply);
  return focus;
}

// What a window is, for a failure's message.
std::string windowName(QWidget* window) {
  if (!window) return "none";
  return std::string(window->metaObject()->className()) + " " + std::to_string(window->winId());
}

// A main window with a sheet over it that holds the keyboard, as the export sheet does.
class KeysBackChild : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    main.resize(900, 600);
    WindowRaising::bringForward(&main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 20000));
    sheet.setWindowModality(Qt::WindowModal);
    sheet.resize(500, 400);
    sheet.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet, 20000));
    sheet.activateWindow();
    sheetID = static_cast<xcb_window_t>(sheet.winId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return inputFocus(x) == sheetID; }, 5000));
  }

  // Answers the file dialog the next step brings up, once it is on screen, as a person does.
  static void answerTheFileDialogSoon(const std::function<void(QFileDialog*)>& answer) {
    QTimer::singleShot(0, [answer] {
      QFileDialog* files = nullptr;
      const bool asked = QTest::qWaitFor(
          [&] { return (files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) != nullptr; },
          10000);
      EXPECT_TRUE(asked) << "no file dialog came up";
      if (!files) return;
      EXPECT_TRUE(QTest::qWaitForWindowExposed(files, 20000));
      answer(files);
    });
  }

  // The export's failure over the export sheet, an alert about the main window; its box once shown.
  QWidget* showTheDiskFullAlert(MessageBoxAlerter& alerter, int& answer) {
    alerter.show(
        ModelAlerts::errorAlert("Could not write the export: the disk is full (No space left on device)"),
        &main, [&answer](int chosen) { answer = chosen; });
    QWidget* box = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] { return (box = QApplication::activeModalWidget()) != nullptr && box != &sheet; }, 5000);
    EXPECT_TRUE(shown) << "the alert did not come up";
    if (!shown) return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(box, 20000));
    return box;
  }

  testing::TestXClient x{std::getenv("DISPLAY")};
  QWidget main;
  QDialog sheet{&main, kSheetWindowFlags};
  xcb_window_t sheetID = XCB_WINDOW_NONE;
};

TEST_F(KeysBackChild, DISABLED_KeysBackToTheSheet) {
  // As the export's failure comes up over the export sheet: an alert about the main window.
  MessageBoxAlerter alerter;
  int answer = -1;
  QWidget* box = showTheDiskFullAlert(alerter, answer);
  ASSERT_NE(box, nullptr);
  auto* message = qobject_cast<AlertBox*>(box);
  ASSERT_NE(message, nullptr);
  ASSERT_NE(message->defaultButton(), nullptr);
  QTest::mouseClick(message->defaultButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer == 0; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return inputFocus(x) == sheetID && sheet.isActiveWindow(); }, 5000))
      << "the keyboard went to window " << inputFocus(x) << ", not to the sheet under the alert";
}

TEST_F(KeysBackChild, DISABLED_TheAlertTakesTheKeys) {
  // As the export goes: the file dialog is answered, the export runs a while and then fails.
  answerTheFileDialogSoon([](QFileDialog* files) {
    files->selectFile(QStringLiteral("/tmp/Demo.mp4"));
    QMetaObject::invokeMethod(files, "accept");
  });
  ASSERT_TRUE(SaveDialogs::chooseExportFile(&sheet, QStringLiteral("Demo.mp4"), ExportContainer::mp4));
  ASSERT_TRUE(QTest::qWaitFor([&] { return inputFocus(x) == sheetID; }, 5000));
  QTest::qWait(300);
  MessageBoxAlerter alerter;
  int answer = -1;
  QWidget* box = showTheDiskFullAlert(alerter, answer);
  ASSERT_NE(box, nullptr);
  const auto boxID = static_cast<xcb_window_t>(box->winId());
  EXPECT_TRUE(QTest::qWaitFor([&] { return inputFocus(x) == boxID; }, 5000))
      << "the keyboard is with window " << inputFocus(x) << ", not with the alert " << boxID;
  // Return, typed as a person types it.
  const xcb_keycode_t returnKey = x.keycodeOf(0xff0d);
  ASSERT_NE(returnKey, 0);
  x.key(returnKey, true);
  x.key(returnKey, false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer == 0; }, 5000)) << "Return did not answer the alert";
}

TEST_F(KeysBackChild, DISABLED_KeysBackAfterTheFileDialog) {
  // The person looks at the dialog and turns it down, as the export sheet's Export asks for it. While
  // it is up it is the window's one sheet, over the window and not over the export sheet.
  QDialog* exportSheet = &sheet;
  answerTheFileDialogSoon([exportSheet, this](QFileDialog* files) {
    EXPECT_FALSE(exportSheet->isVisible()) << "the file dialog came over the export sheet";
    EXPECT_EQ(files->parentWidget(), &main);
    files->reject();
  });
  EXPECT_FALSE(SaveDialogs::chooseExportFile(&sheet, QStringLiteral("Demo.mp4"), ExportContainer::mp4));
  EXPECT_TRUE(sheet.isVisible()) << "the export sheet came back";
  EXPECT_TRUE(QTest::qWaitFor([&] { return inputFocus(x) == sheetID && sheet.isActiveWindow(); }, 5000))
      << "the keyboard went to window " << inputFocus(x) << " (the sheet is " << sheetID << ", Qt's active window "
      << windowName(QApplication::activeWindow()) << "), not back to the export sheet";
  // An export asked for again gives it back again.
  answerTheFileDialogSoon([](QFileDialog* files) { files->reject(); });
  EXPECT_FALSE(SaveDialogs::chooseExportFile(&sheet, QStringLiteral("Demo.mp4"), ExportContainer::mp4));
  EXPECT_TRUE(QTest::qWaitFor([&] { return inputFocus(x) == sheetID && sheet.isActiveWindow(); }, 5000))
      << "the second time the keyboard went to window " << inputFocus(x) << " (the sheet is " << sheetID
      << ", its window " << main.winId() << "), Qt's active window "
      << windowName(QApplication::activeWindow());
}

}  // namespace vx::modal_alert_raising_tests
