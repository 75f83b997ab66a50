// A main window brought forward keeps the sheet it owns in front, on an X server without a window
// manager (where nothing else would). The half that needs Qt on that server runs in a child process
// of this same program (a DISABLED_ test), since this process's application runs offscreen.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include "app/DesignSystem/AlertBox.h"
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/DesignSystem/Alerter.h"
#include "app/DesignSystem/KeyboardHandBack.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/Editor/ExportSheet.h"
#include "app/Editor/ReadySheet.h"
#include "app/Model/SheetOpening.h"
#include "app/Model/SheetWindow.h"
#include "app/Model/WorkAreaKeeper.h"
#include "app/Shell/LaunchWindowHider.h"
#include "app/Shell/MainWindow.h"
#include "app/Shell/WindowRaising.h"
#include "support/AppModelFixture.h"
#include "support/ChildTestOnXServer.h"
#include "support/PrivateXServer.h"
#include "support/TestXServer.h"

namespace vx::window_raising_xvfb_tests {

using testing::expectChildPassesUnderOpenbox;
using testing::expectChildPassesWithoutManager;

// Without a window manager the keyboard falls to the root window when an alert goes, unless the
// window the alert was over takes it back: the keyboard road goes on after "Keep …?" and its like.
// Where a window's frame is on the screen, as the X server has it: the top window around it (the
// window manager's frame, or the window itself where none runs). Qt's own frame of a window may be
// one it read while the window manager was still making the frame.
QRect shownFrame(testing::TestXClient& x, const QWidget& window) {
  xcb_window_t top = static_cast<xcb_window_t>(window.internalWinId());
  for (;;) {
    auto* tree = xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), top), nullptr);
    if (!tree) return {};
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    if (parent == x.root() || parent == XCB_WINDOW_NONE) break;
    top = parent;
  }
  auto* geometry = xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), top), nullptr);
  if (!geometry) return {};
  const int border = geometry->border_width;
  const QRect frame(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
  std::free(geometry);
  return frame;
}

TEST(WindowRaisingXvfb, TheKeysComeBackToTheWindowAfterAnAlert) {
  VX_REQUIRE_XVFB();
  expectChildPassesWithoutManager("WindowRaisingChild.DISABLED_KeysAfterAnAlert");
}

// The same when a window of its own (the settings window) is closed with Ctrl+W.
TEST(WindowRaisingXvfb, TheKeysComeBackToTheWindowAfterTheSettingsWindowCloses) {
  VX_REQUIRE_XVFB();
  expectChildPassesWithoutManager("WindowRaisingChild.DISABLED_KeysAfterAWindowCloses");
}

// And when a sheet (the ready sheet) is dismissed with Escape.
TEST(WindowRaisingXvfb, TheKeysComeBackToTheWindowAfterASheetIsDismissed) {
  VX_REQUIRE_XVFB();
  expectChildPassesWithoutManager("WindowRaisingChild.DISABLED_KeysAfterASheet");
}

TEST(WindowRaisingXvfb, ASheetOpenedBeforeItsWindowWasShownStaysInFront) {
  VX_REQUIRE_XVFB();
  expectChildPassesWithoutManager("WindowRaisingChild.DISABLED_SheetStaysInFront");
}

// Under a window manager, which places the window itself once it is shown: the sheet opened before
// then ends up centred on the window, and follows it when it moves.
TEST(WindowRaisingXvfb, ASheetStaysCentredOnItsWindowUnderOpenbox) {
  VX_REQUIRE_XVFB();
  if (!testing::openboxInstalled()) GTEST_SKIP() << "openbox is not installed";
  expectChildPassesUnderOpenbox("WindowRaisingChild.DISABLED_SheetCentred");
}

// The window manager stacks what it manages: a sheet asked for before its window was shown (a finished
// recording's ready sheet) must not end up under the window it blocks, even when the window is
// brought forward again.
TEST(WindowRaisingXvfb, ASheetOpenedBeforeItsWindowWasShownStaysInFrontUnderOpenbox) {
  VX_REQUIRE_XVFB();
  if (!testing::openboxInstalled()) GTEST_SKIP() << "openbox is not installed";
  expectChildPassesUnderOpenbox("WindowRaisingChild.DISABLED_SheetInFrontUnderManager");
}

// A sheet is part of its window: openbox frames the window but gives its sheets no title bar or
// border of their own, and keeps them as dialogs of that window.
TEST(WindowRaisingXvfb, SheetsHaveNoFrameOfTheirOwnUnderOpenbox) {
  VX_REQUIRE_XVFB();
  if (!testing::openboxInstalled()) GTEST_SKIP() << "openbox is not installed";
  expectChildPassesUnderOpenbox("WindowRaisingSheetChild.DISABLED_SheetsAreUnframedDialogs");
}

// Openbox puts a new window wherever it finds room, a corner of the screen or partly past its edge;
// the settings window opens over the window it was asked from instead, or in the middle of the screen.
TEST(WindowRaisingXvfb, AWindowOpenedCentredStaysWhereItOpenedUnderOpenbox) {
  VX_REQUIRE_XVFB();
  if (!testing::openboxInstalled()) GTEST_SKIP() << "openbox is not installed";
  expectChildPassesUnderOpenbox("WindowRaisingChild.DISABLED_OpenCentred");
}

// Seen on a desktop larger than the window: without a window manager the main window sat in the
// screen's top left corner; it opens in the middle of the screen, with openbox as without one.
TEST(WindowRaisingXvfb, TheMainWindowOpensInTheMiddleOfTheScreen) {
  VX_REQUIRE_XVFB();
  expectChildPassesWithoutManager("WindowRaisingSheetChild.DISABLED_MainWindowCentred", 1920, 1080);
  if (!testing::openboxInstalled()) GTEST_SKIP() << "openbox is not installed";
  expectChildPassesUnderOpenbox("WindowRaisingSheetChild.DISABLED_MainWindowCentred", 1920, 1080);
}

// Seen under openbox after a first recording: the main window, kept back at launch, came up in the
// middle of the screen with its ready sheet in the screen's top left corner.
TEST(WindowRaisingXvfb, TheReadySheetIsCentredOnAMainWindowKeptBackAtLaunchUnderOpenbox) {
  VX_REQUIRE_XVFB();
  if (!testing::openboxInstalled()) GTEST_SKIP() << "openbox is not installed";
  expectChildPassesUnderOpenbox("WindowRaisingSheetChild.DISABLED_ReadySheetOnKeptBackWindow", 1920, 1080);
}

// --- The half that runs in the child, on the X platform.

TEST(WindowRaisingChild, DISABLED_SheetStaysInFront) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  testing::TestXClient x(std::getenv("DISPLAY"));
  QWidget main;
  main.resize(900, 600);
  // As the editor does on a finished recording: the sheet opens while its window is still hidden.
  QDialog sheet(&main, kSheetWindowFlags);
  sheet.setWindowModality(Qt::WindowModal);
  sheet.resize(300, 200);
  sheet.open();
  const auto mainID = static_cast<xcb_window_t>(main.winId());
  const auto sheetID = static_cast<xcb_window_t>(sheet.winId());
  WindowRaising::bringForward(&main);

  QElapsedTimer waited;
  waited.start();
  while (!(x.isViewable(mainID) && x.isViewable(sheetID)) && waited.elapsed() < 20000) QTest::qWait(20);
  ASSERT_TRUE(x.isViewable(mainID) && x.isViewable(sheetID));
  QTest::qWait(50);
  const std::vector<xcb_window_t> order = x.stacking();
  const auto mainAt = std::find(order.begin(), order.end(), mainID);
  const auto sheetAt = std::find(order.begin(), order.end(), sheetID);
  ASSERT_NE(mainAt, order.end());
  ASSERT_NE(sheetAt, order.end());
  EXPECT_GT(sheetAt - order.begin(), mainAt - order.begin()) << "the sheet is buried under its window";
}

// The managed windows from bottom to top, as the window manager stacks them.
std::vector<xcb_window_t> managedStackingOrder(testing::TestXClient& x) {
  auto* reply = xcb_get_property_reply(
      x.get(),
      xcb_get_property(x.get(), 0, x.root(), x.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 1024),
      nullptr);
  std::vector<xcb_window_t> result;
  if (reply) {
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    result.assign(windows, windows + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return result;
}

TEST(WindowRaisingChild, DISABLED_SheetInFrontUnderManager) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  testing::TestXClient x(std::getenv("DISPLAY"));
  QWidget main;
  main.resize(900, 600);
  WorkAreaKeeper::keepWithin(&main);
  // The application's main window exists from the launch on, hidden until a recording is ready.
  const auto mainID = static_cast<xcb_window_t>(main.winId());
  QDialog sheet(&main, kSheetWindowFlags);
  WorkAreaKeeper::keepCentred(&sheet);
  sheet.setWindowModality(Qt::WindowModal);
  sheet.resize(300, 200);
  // As the editor opens a finished recording's ready sheet, while the window is still hidden.
  SheetOpening::openOnShownWindow(&sheet);
  const auto sheetID = static_cast<xcb_window_t>(sheet.winId());
  // The project is built and the editor set up before the window comes forward.
  QTest::qWait(300);
  WindowRaising::bringForward(&main);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 20000));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet, 20000));
  const auto sheetAbove = [&] {
    const std::vector<xcb_window_t> order = managedStackingOrder(x);
    const auto mainAt = std::find(order.begin(), order.end(), mainID);
    const auto sheetAt = std::find(order.begin(), order.end(), sheetID);
    return mainAt != order.end() && sheetAt != order.end() && sheetAt > mainAt;
  };
  EXPECT_TRUE(QTest::qWaitFor(sheetAbove, 5000)) << "the sheet is buried under its window";
  // The keys go to the sheet, not to the window it blocks.
  const auto activeWindow = [&] {
    auto* reply = xcb_get_property_reply(
        x.get(), xcb_get_property(x.get(), 0, x.root(), x.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t active = XCB_NONE;
    if (reply && xcb_get_property_value_length(reply) == 4)
      active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return active;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow() == sheetID; }, 5000))
      << "the window manager gave the keyboard to the blocked window";
  // And stays there when the window is brought forward again.
  main.activateWindow();
  QTest::qWait(300);
  EXPECT_TRUE(sheetAbove()) << "the sheet went under its window";
}

xcb_window_t inputFocus(testing::TestXClient& x) {
  auto* reply = xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr);
  const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
  std::free(reply);
  return focus;
}

// A main window brought forward that has the keyboard, as the home window or the editor.
void bringForwardWithKeyboard(QWidget& main, testing::TestXClient& x) {
  main.resize(900, 600);
  WindowRaising::bringForward(&main);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 20000));
  const auto mainID = static_cast<xcb_window_t>(main.winId());
  ASSERT_TRUE(QTest::qWaitFor([&] { return inputFocus(x) == mainID && main.isActiveWindow(); }, 5000));
}

TEST(WindowRaisingChild, DISABLED_KeysAfterAnAlert) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  testing::TestXClient x(std::getenv("DISPLAY"));
  QWidget main;
  ASSERT_NO_FATAL_FAILURE(bringForwardWithKeyboard(main, x));
  const auto mainID = static_cast<xcb_window_t>(main.winId());

  MessageBoxAlerter alerter;
  int answer = -1;
  alerter.show(Alert{.title = QStringLiteral("Keep it?"), .message = {}, .buttons = {QStringLiteral("OK")}},
               &main, [&](int chosen) { answer = chosen; });
  QWidget* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = QApplication::activeModalWidget()) != nullptr; }, 5000));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box, 20000));
  const auto boxID = static_cast<xcb_window_t>(box->winId());
  ASSERT_TRUE(QTest::qWaitFor([&] { return inputFocus(x) == boxID; }, 5000));
  QTest::keyClick(box, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer == 0; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return inputFocus(x) == mainID; }, 5000))
      << "the keyboard went to window " << inputFocus(x) << ", not to the window under the alert";
}

TEST(WindowRaisingChild, DISABLED_KeysAfterAWindowCloses) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  testing::TestXClient x(std::getenv("DISPLAY"));
  QWidget main;
  ASSERT_NO_FATAL_FAILURE(bringForwardWithKeyboard(main, x));
  const auto mainID = static_cast<xcb_window_t>(main.winId());

  // A window of its own, shown over the main window and closed while it has the keyboard.
  QWidget settings;
  settings.setGeometry(200, 200, 460, 360);
  KeyboardHandBack::install(&settings);
  settings.show();
  settings.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings, 20000));
  const auto settingsID = static_cast<xcb_window_t>(settings.winId());
  ASSERT_TRUE(QTest::qWaitFor([&] { return inputFocus(x) == settingsID; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return settings.isActiveWindow(); }, 5000));
  settings.close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return inputFocus(x) == mainID; }, 5000))
      << "the keyboard went to window " << inputFocus(x) << ", not back to the main window";
}

TEST(WindowRaisingChild, DISABLED_KeysAfterASheet) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  testing::TestXClient x(std::getenv("DISPLAY"));
  QWidget main;
  main.resize(900, 600);
  QDialog sheet(&main, kSheetWindowFlags);
  KeyboardHandBack::install(&sheet);
  sheet.setWindowModality(Qt::WindowModal);
  sheet.resize(300, 200);
  // As a finished recording's ready sheet: asked for before its window comes forward.
  SheetOpening::openOnShownWindow(&sheet);
  WindowRaising::bringForward(&main);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isVisible(); }, 5000));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet, 20000));
  const auto mainID = static_cast<xcb_window_t>(main.winId());
  const auto sheetID = static_cast<xcb_window_t>(sheet.winId());
  sheet.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return inputFocus(x) == sheetID && sheet.isActiveWindow(); }, 5000));
  QTest::keyClick(&sheet, Qt::Key_Escape);
  ASSERT_FALSE(sheet.isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return inputFocus(x) == mainID; }, 5000))
      << "the keyboard went to window " << inputFocus(x) << ", not back to the sheet's window";
}

TEST(WindowRaisingChild, DISABLED_SheetCentred) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  testing::TestXClient x(std::getenv("DISPLAY"));
  QWidget main;
  main.resize(900, 600);
  QDialog sheet(&main, kSheetWindowFlags);
  WorkAreaKeeper::keepCentred(&sheet);
  sheet.setWindowModality(Qt::WindowModal);
  sheet.resize(300, 200);
  sheet.open();
  WindowRaising::bringForward(&main);
  const auto offCentre = [&] {
    const QPoint d = shownFrame(x, sheet).center() - shownFrame(x, main).center();
    return std::max(std::abs(d.x()), std::abs(d.y()));
  };
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 20000));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet, 20000));
  // The window manager frames and places both; the sheet keeps to its window's centre.
  EXPECT_TRUE(QTest::qWaitFor([&] { return offCentre() <= 2; }, 10000))
      << "sheet " << shownFrame(x, sheet).x() << "," << shownFrame(x, sheet).y() << " window "
      << shownFrame(x, main).x() << "," << shownFrame(x, main).y();
  main.move(main.pos() + QPoint(150, 80));
  EXPECT_TRUE(QTest::qWaitFor([&] { return offCentre() <= 2; }, 10000)) << "the sheet stayed behind";
}

TEST(WindowRaisingChild, DISABLED_OpenCentred) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  testing::TestXClient x(std::getenv("DISPLAY"));
  QWidget main;
  main.setGeometry(40, 60, 700, 500);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 20000));
  QTest::qWait(300);
  const auto offCentre = [&x](const QWidget& window, QPoint centre) {
    const QPoint d = shownFrame(x, window).center() - centre;
    return std::max(std::abs(d.x()), std::abs(d.y()));
  };
  // Made whole before it is asked to open centred, as the settings window is.
  QWidget settings;
  settings.setFixedSize(460, 360);
  auto* layout = new QVBoxLayout(&settings);
  layout->addWidget(new QLabel(QStringLiteral("Recordings"), &settings));
  WorkAreaKeeper::openCentred(&settings, &main);
  settings.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings, 20000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return offCentre(settings, shownFrame(x, main).center()) <= 2; }, 10000))
      << "settings " << shownFrame(x, settings).x() << "," << shownFrame(x, settings).y() << " window "
      << shownFrame(x, main).x() << "," << shownFrame(x, main).y();
  // It is a window of its own: it stays where it opened when the other one moves.
  const QPoint opened = shownFrame(x, settings).topLeft();
  QTest::qWait(2100);
  main.move(main.pos() + QPoint(200, 100));
  QTest::qWait(500);
  EXPECT_EQ(shownFrame(x, settings).topLeft(), opened);

  QWidget alone;
  alone.setFixedSize(300, 200);
  WorkAreaKeeper::openCentred(&alone, nullptr);
  alone.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&alone, 20000));
  const QRect work = alone.screen()->availableGeometry();
  EXPECT_TRUE(QTest::qWaitFor([&] { return offCentre(alone, work.center()) <= 2; }, 10000))
      << "alone " << shownFrame(x, alone).x() << "," << shownFrame(x, alone).y();
}

// The window manager's frame around `window` (left, right, top, bottom), once it has set one.
std::optional<std::vector<std::uint32_t>> frameExtents(testing::TestXClient& x, xcb_window_t window) {
  auto* reply = xcb_get_property_reply(
      x.get(), xcb_get_property(x.get(), 0, window, x.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
      nullptr);
  std::optional<std::vector<std::uint32_t>> extents;
  if (reply && xcb_get_property_value_length(reply) == 16) {
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    extents = std::vector<std::uint32_t>(values, values + 4);
  }
  std::free(reply);
  return extents;
}

xcb_window_t transientFor(testing::TestXClient& x, xcb_window_t window) {
  auto* reply = xcb_get_property_reply(
      x.get(), xcb_get_property(x.get(), 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
      nullptr);
  xcb_window_t owner = XCB_NONE;
  if (reply && xcb_get_property_value_length(reply) == 4)
    owner = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
  std::free(reply);
  return owner;
}

class WindowRaisingSheetChild : public testing::AppModelFixture {};

TEST_F(WindowRaisingSheetChild, DISABLED_ReadySheetOnKeptBackWindow) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  testing::TestXClient x(std::getenv("DISPLAY"));
  makeModel();
  LaunchWindowHider::resetForNewLaunch();
  MainWindow window(*model, nullptr);
  LaunchWindowHider::placeIn(&window, *model);
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000)) << "the launch keeps it back";
  QTest::qWait(700);
  ReadySheet ready(
      *model, [] {}, &window);
  SheetOpening::openOnShownWindow(&ready);
  WindowRaising::bringForward(&window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 20000));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ready, 20000));
  const auto offCentre = [&] {
    const QPoint d = shownFrame(x, ready).center() - shownFrame(x, window).center();
    return std::max(std::abs(d.x()), std::abs(d.y()));
  };
  // Long enough for the window manager to have placed both.
  QTest::qWait(2500);
  EXPECT_LE(offCentre(), 2) << "sheet " << shownFrame(x, ready).x() << "," << shownFrame(x, ready).y()
                            << " window " << shownFrame(x, window).x() << "," << shownFrame(x, window).y();
  const QRect work = window.screen()->availableGeometry();
  const QPoint d = shownFrame(x, window).center() - work.center();
  EXPECT_LE(std::max(std::abs(d.x()), std::abs(d.y())), 2)
      << "window " << shownFrame(x, window).x() << "," << shownFrame(x, window).y();
  LaunchWindowHider::resetForNewLaunch();
}

TEST_F(WindowRaisingSheetChild, DISABLED_MainWindowCentred) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  testing::TestXClient x(std::getenv("DISPLAY"));
  makeModel();
  MainWindow window(*model, nullptr);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 20000));
  const QRect work = window.screen()->availableGeometry();
  ASSERT_LT(shownFrame(x, window).width(), work.width()) << "the window fills the screen";
  const auto offCentre = [&] {
    const QPoint d = shownFrame(x, window).center() - work.center();
    return std::max(std::abs(d.x()), std::abs(d.y()));
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return offCentre() <= 2; }, 10000))
      << "window " << shownFrame(x, window).x() << "," << shownFrame(x, window).y() << " "
      << shownFrame(x, window).width() << "x" << shownFrame(x, window).height();
}

// The editor's two sheets as they open on a finished recording and from the Export button.
TEST_F(WindowRaisingSheetChild, DISABLED_SheetsAreUnframedDialogs) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  testing::TestXClient x(std::getenv("DISPLAY"));
  makeModel();
  QWidget main;
  main.resize(900, 700);
  WorkAreaKeeper::keepWithin(&main);
  const auto mainID = static_cast<xcb_window_t>(main.winId());
  ReadySheet ready(
      *model, [] {}, &main);
  SheetOpening::openOnShownWindow(&ready);
  WindowRaising::bringForward(&main);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 20000));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ready, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return frameExtents(x, mainID).has_value(); }, 10000));
  EXPECT_GT((*frameExtents(x, mainID))[2], 0u) << "openbox gives the window its title bar";

  const auto expectUnframedDialog = [&](QDialog& sheet, const char* name) {
    const auto id = static_cast<xcb_window_t>(sheet.winId());
    EXPECT_TRUE(QTest::qWaitFor([&] { return frameExtents(x, id).has_value(); }, 10000)) << name;
    EXPECT_EQ(frameExtents(x, id), (std::vector<std::uint32_t>{0, 0, 0, 0}))
        << name << ": a frame of its own";
    const std::vector<xcb_atom_t> types = x.atomList(id, "_NET_WM_WINDOW_TYPE");
    ASSERT_FALSE(types.empty()) << name;
    EXPECT_EQ(types.front(), x.atom("_NET_WM_WINDOW_TYPE_DIALOG")) << name;
    EXPECT_EQ(transientFor(x, id), mainID) << name;
  };
  expectUnframedDialog(ready, "the ready sheet");
  ready.done(QDialog::Accepted);

  ExportSheet exportSheet(*model, ExportSheet::Desktop{}, &main);
  exportSheet.open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&exportSheet, 20000));
  expectUnframedDialog(exportSheet, "the export sheet");
  exportSheet.done(QDialog::Rejected);

  // An alert about the window ("No speech was found") is one of its sheets too: framed, openbox
  // gave it a minimise button that hid it while the editor stayed blocked behind it.
  MessageBoxAlerter alerter;
  Alert notice;
  notice.style = Alert::Style::informational;
  notice.title = QStringLiteral("No speech was found");
  notice.message = QStringLiteral("The microphone recording has no words to turn into a transcript.");
  notice.buttons = {QStringLiteral("OK")};
  int answer = -1;
  alerter.show(notice, &main, [&](int chosen) { answer = chosen; });
  auto* box = main.findChild<AlertBox*>();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box, 20000));
  EXPECT_EQ(box->windowModality(), Qt::WindowModal);
  expectUnframedDialog(*box, "an alert");
  box->buttons().front()->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer == 0; }, 5000));
}

}  // namespace vx::window_raising_xvfb_tests
