// Return and Escape in the sheets, pressed as a keyboard presses them (XTest on a real X server),
// without a window manager and under openbox: Return gives the sheet's default (the export sheet's
// Export) from anywhere in it but a button that has the keyboard, which it presses instead; Return
// does nothing while the default is disabled; a sheet without a default (the ready sheet) does
// nothing on Return; Escape closes. The half that needs Qt on that server runs in a child process
// of this same program (a DISABLED_ test), since this process's application runs offscreen.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <optional>

#include "app/DesignSystem/StyledButton.h"
#include "app/Editor/ExportSheet.h"
#include "app/Editor/ReadySheet.h"
#include "app/Shell/WindowRaising.h"
#include "appmodel/ProjectExport.h"
#include "support/AppModelFixture.h"
#include "support/ChildTestOnXServer.h"
#include "support/TestXServer.h"

namespace vx::sheet_return_key_tests {

using testing::expectChildPassesUnderOpenbox;
using testing::expectChildPassesWithoutManager;

TEST(SheetReturnKeyXvfb, ReturnAndEscapeInTheSheets) {
  VX_REQUIRE_XVFB();
  for (const char* child :
       {"SheetReturnKeyChild.DISABLED_ExportSheet", "SheetReturnKeyChild.DISABLED_ReadySheet"}) {
    SCOPED_TRACE(child);
    expectChildPassesWithoutManager(child);
  }
}

TEST(SheetReturnKeyXvfb, ReturnAndEscapeInTheSheetsUnderOpenbox) {
  VX_REQUIRE_XVFB();
  if (!testing::openboxInstalled()) GTEST_SKIP() << "openbox is not installed";
  for (const char* child :
       {"SheetReturnKeyChild.DISABLED_ExportSheet", "SheetReturnKeyChild.DISABLED_ReadySheet"}) {
    SCOPED_TRACE(child);
    expectChildPassesUnderOpenbox(child);
  }
}

xcb_window_t inputFocus(testing::TestXClient& x) {
  auto* reply = xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr);
  const xcb_window_t focus = reply ? reply->focus : xcb_window_t{XCB_WINDOW_NONE};
  std::free(reply);
  return focus;
}

// A main window, and sheets over it opened as the editor opens them, keyed through XTest.
class SheetReturnKeyChild : public testing::AppModelFixture {
 protected:
  static constexpr xcb_keysym_t kReturn = 0xff0d;
  static constexpr xcb_keysym_t kEscape = 0xff1b;
  static constexpr xcb_keysym_t kTab = 0xff09;

  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    qApp->installEventFilter(&keys);
    window.resize(1300, 900);
    WindowRaising::bringForward(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 20000));
  }

  // Opens `sheet` over the main window and waits until it has the keyboard.
  void openSheet(QDialog& sheet) {
    sheet.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet, 20000));
    sheet.activateWindow();
    const auto id = static_cast<xcb_window_t>(sheet.winId());
    // A window manager gives the focus to its frame's client, which is the sheet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inputFocus(x) == id && sheet.isActiveWindow(); }, 5000))
        << "the keyboard is on window " << inputFocus(x);
  }

  // A press and release of the key `keysym`, returning once Qt has handed the press to a widget
  // and that widget is done with it (the sheets answer a key at once, in its own handling).
  void press(xcb_keysym_t keysym) {
    const xcb_keycode_t code = x.keycodeOf(keysym);
    ASSERT_NE(code, 0) << "no key for " << keysym;
    keys.taken = false;
    keys.code = code;
    x.key(code, true);
    x.key(code, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys.taken; }, 20000))
        << "Qt was never given the key " << keysym;
    QApplication::processEvents();
  }

  // Notes the first delivery of a press of `code` to any widget of this program.
  struct KeyTaken : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->nativeScanCode() == code)
        taken = true;
      return false;
    }
    quint32 code = 0;
    bool taken = false;
  };

  testing::TestXClient x{std::getenv("DISPLAY")};
  QWidget window;
  KeyTaken keys;
};

TEST_F(SheetReturnKeyChild, DISABLED_ExportSheet) {
  modelWithProject();
  int asked = 0;
  ExportSheet::Desktop desktop;
  desktop.chooseFile = [&](QWidget*, const QString&,
                           ExportContainer) -> std::optional<std::filesystem::path> {
    ++asked;
    return std::nullopt;
  };
  {
    SCOPED_TRACE("Return as the sheet opens");
    ExportSheet sheet(*model, desktop, &window);
    EXPECT_TRUE(sheet.exportButton()->isDefault());
    EXPECT_FALSE(sheet.cancelButton()->isDefault());
    openSheet(sheet);
    press(kReturn);
    EXPECT_EQ(asked, 1) << "Return did not export";
    EXPECT_TRUE(sheet.isVisible());

    SCOPED_TRACE("Return on a focused Cancel");
    sheet.cancelButton()->setFocus(Qt::TabFocusReason);
    press(kReturn);
    EXPECT_EQ(asked, 1) << "Return on Cancel exported";
    EXPECT_FALSE(sheet.isVisible()) << "Return on Cancel left the sheet open";
  }
  {
    SCOPED_TRACE("Return again once the export has begun, then Escape");
    ExportSheet sheet(*model, desktop, &window);
    openSheet(sheet);
    // The keyboard on Export, as after pressing it: the button it was on goes disabled.
    sheet.exportButton()->setFocus(Qt::TabFocusReason);
    model->exporting().isExporting.set(true);
    QApplication::processEvents();
    ASSERT_FALSE(sheet.exportButton()->isEnabled());
    press(kReturn);
    EXPECT_EQ(asked, 1) << "Return exported while an export ran";
    EXPECT_TRUE(sheet.isVisible());
    model->exporting().isExporting.set(false);
    press(kEscape);
    EXPECT_FALSE(sheet.isVisible()) << "Escape left the sheet open";
  }
}

TEST_F(SheetReturnKeyChild, DISABLED_ReadySheet) {
  modelWithProject();
  int watched = 0;
  {
    SCOPED_TRACE("Return as the sheet opens, then on a Watch the keyboard was taken to");
    ReadySheet sheet(
        *model, [&] { ++watched; }, &window);
    EXPECT_FALSE(sheet.watchButton()->isDefault());
    EXPECT_FALSE(sheet.editButton()->isDefault());
    openSheet(sheet);
    // The sheet gives its first button the focus as it opens, without a ring: not the keyboard's.
    press(kReturn);
    EXPECT_TRUE(sheet.isVisible()) << "Return closed a sheet without a default";
    EXPECT_EQ(watched, 0);
    // Round the two buttons to Watch again, now with its ring.
    press(kTab);
    press(kTab);
    ASSERT_TRUE(sheet.watchButton()->hasFocus());
    press(kReturn);
    EXPECT_EQ(watched, 1) << "Return on a focused Watch did not press it";
  }
  {
    SCOPED_TRACE("Escape");
    ReadySheet sheet(
        *model, [&] { ++watched; }, &window);
    openSheet(sheet);
    press(kEscape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(watched, 1);
  }
}

}  // namespace vx::sheet_return_key_tests
