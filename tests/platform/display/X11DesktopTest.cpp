#include <gtest/gtest.h>
#include <xcb/randr.h>

#include "support/TestXServer.h"

namespace vx {
namespace {

using testing::TestWindow;
using testing::TestXClient;
using testing::XServerLock;

using X11DesktopTest = testing::TestDesktopFixture;

TEST_F(X11DesktopTest, ListsTheMonitorByItsOutputAsTheMainDisplay) {
  const auto displays = desktop->displays();
  ASSERT_TRUE(displays) << displays.error().message();
  ASSERT_EQ(displays->size(), 1u);
  const DisplayInfo& display = displays->front();
  EXPECT_EQ(display.frame, (RectF{0, 0, 1920, 1080}));
  EXPECT_TRUE(display.isMain);
  EXPECT_FALSE(display.name.empty());

  // The identifier is one of the server's RandR outputs, the number the rest of the system uses.
  TestXClient x;
  auto* resources = xcb_randr_get_screen_resources_current_reply(
      x.get(), xcb_randr_get_screen_resources_current(x.get(), x.root()), nullptr);
  ASSERT_NE(resources, nullptr);
  const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources);
  const std::vector<std::uint32_t> ids(
      outputs, outputs + xcb_randr_get_screen_resources_current_outputs_length(resources));
  std::free(resources);
  EXPECT_NE(std::ranges::find(ids, display.id), ids.end()) << display.id;
}

TEST_F(X11DesktopTest, ListsClientWindowsFrontToBackWithTitlesOwnersAndState) {
  XServerLock lock;
  TestXClient x;
  const auto editor = x.createWindow({.netTitle = "Draft — naïve ✓",
                                      .wmName = "ignored while _NET_WM_NAME is there",
                                      .wmClass = "TestEditor",
                                      .pid = 4242,
                                      .x = 10,
                                      .y = 20,
                                      .width = 300,
                                      .height = 200});
  // WM_NAME of type STRING is ISO 8859-1: "Café" with é as the one byte 0xE9.
  const auto latin1 = x.createWindow({.wmName = "Caf\xe9", .x = 5, .y = 6, .width = 121, .height = 122});
  const auto unmapped = x.createWindow({.wmClass = "Hidden", .mapped = false});
  const auto dialog = x.createWindow({.netTitle = "Palette",
                                      .wmClass = "TestEditor",
                                      .types = {"_NET_WM_WINDOW_TYPE_DIALOG"},
                                      .states = {"_NET_WM_STATE_HIDDEN"}});
  const auto gone = x.createWindow({.netTitle = "Gone"});
  x.setRootWindows("_NET_CLIENT_LIST_STACKING", {editor, latin1, unmapped, gone, dialog});
  x.destroyWindow(gone);

  const auto windows = desktop->windows();
  ASSERT_TRUE(windows) << windows.error().message();
  const std::vector<WindowInfo> expected = {
      {.id = dialog,
       .title = "Palette",
       .frame = {0, 0, 200, 200},
       .applicationID = "TestEditor",
       .applicationName = "TestEditor",
       .type = WindowType::dialog,
       .isOnScreen = false},
      {.id = unmapped,
       .frame = {0, 0, 200, 200},
       .applicationID = "Hidden",
       .applicationName = "Hidden",
       .isOnScreen = false},
      {.id = latin1, .title = "Caf\u00e9", .frame = {5, 6, 121, 122}, .isOnScreen = true},
      {.id = editor,
       .title = "Draft — naïve ✓",
       .frame = {10, 20, 300, 200},
       .applicationID = "TestEditor",
       .applicationName = "TestEditor",
       .processID = 4242,
       .isOnScreen = true},
  };
  EXPECT_EQ(*windows, expected);
}

TEST_F(X11DesktopTest, FallsBackToTheClientListAndToTheRootsWindowsWithoutEither) {
  XServerLock lock;
  TestXClient x;
  const auto older = x.createWindow({.netTitle = "Older"});
  const auto newer = x.createWindow({.netTitle = "Newer"});
  x.deleteRootProperty("_NET_CLIENT_LIST_STACKING");
  x.setRootWindows("_NET_CLIENT_LIST", {older, newer});
  auto windows = desktop->windows();
  ASSERT_TRUE(windows);
  ASSERT_EQ(windows->size(), 2u);
  EXPECT_EQ((*windows)[0].id, newer);
  EXPECT_EQ((*windows)[1].id, older);

  // A window manager that keeps an empty list has no clients to offer.
  x.setRootWindows("_NET_CLIENT_LIST_STACKING", {});
  x.deleteRootProperty("_NET_CLIENT_LIST");
  windows = desktop->windows();
  ASSERT_TRUE(windows);
  EXPECT_TRUE(windows->empty());

  // Without any list no window manager runs (a bare server): the windows on the screen are the
  // root's own children, front to back, without the unmapped ones and those that pass a manager by.
  x.deleteRootProperty("_NET_CLIENT_LIST_STACKING");
  const auto hidden = x.createWindow({.netTitle = "Hidden", .mapped = false});
  const xcb_window_t menu = xcb_generate_id(x.get());
  const std::uint32_t overrideRedirect = 1;
  xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, menu, x.root(), 0, 0, 50, 50, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                    &overrideRedirect);
  xcb_map_window(x.get(), menu);
  std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
  windows = desktop->windows();
  ASSERT_TRUE(windows);
  std::vector<std::uint32_t> ids;
  for (const WindowInfo& window : *windows) ids.push_back(window.id);
  const auto at = [&](std::uint32_t id) { return std::ranges::find(ids, id); };
  ASSERT_NE(at(newer), ids.end());
  ASSERT_NE(at(older), ids.end());
  EXPECT_LT(at(newer), at(older));
  EXPECT_EQ((*windows)[static_cast<std::size_t>(at(newer) - ids.begin())].title, "Newer");
  EXPECT_EQ(at(hidden), ids.end());
  EXPECT_EQ(at(menu), ids.end());
  x.destroyWindow(menu);
  x.destroyWindow(hidden);
}

TEST_F(X11DesktopTest, ActiveWindowIsTheOneTheRootNamesWhileItExists) {
  XServerLock lock;
  TestXClient x;
  const auto front = x.createWindow({.netTitle = "Front", .wmClass = "Terminal", .pid = 77});
  x.setRootWindows("_NET_ACTIVE_WINDOW", {front});
  const auto active = desktop->activeWindow();
  ASSERT_TRUE(active);
  EXPECT_EQ(active->id, front);
  EXPECT_EQ(active->applicationID, "Terminal");
  EXPECT_EQ(active->processID, 77);

  x.setRootWindows("_NET_ACTIVE_WINDOW", {XCB_WINDOW_NONE});
  EXPECT_FALSE(desktop->activeWindow());
  const auto gone = x.createWindow({.netTitle = "Gone"});
  x.setRootWindows("_NET_ACTIVE_WINDOW", {gone});
  x.destroyWindow(gone);
  EXPECT_FALSE(desktop->activeWindow());
  x.deleteRootProperty("_NET_ACTIVE_WINDOW");
  EXPECT_FALSE(desktop->activeWindow());
}

TEST_F(X11DesktopTest, ReadsThePointerTheScreenAndRawInputSupport) {
  XServerLock lock;
  TestXClient x;
  x.movePointer(321, 654);
  EXPECT_EQ(desktop->pointerLocation(), (PointF{321, 654}));
  x.movePointer(1919, 0);
  EXPECT_EQ(desktop->pointerLocation(), (PointF{1919, 0}));
  EXPECT_TRUE(desktop->canReadScreen());
  EXPECT_TRUE(desktop->hasRawInput());
}

TEST(X11DesktopConnection, FailsWithTheDisplayItCouldNotReach) {
  const auto absent = openX11Desktop(":4095");
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error(), DesktopError::connectionFailed(":4095"));
  EXPECT_EQ(absent.error().message(), "Could not connect to the X display :4095.");
  EXPECT_EQ(openX11Desktop("").error().message(), "Could not connect to the X display: DISPLAY is not set.");
}

}  // namespace
}  // namespace vx
