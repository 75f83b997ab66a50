#include "platform/display/WindowFocus.h"

#include <gtest/gtest.h>

#include "platform/display/x11/XcbConnection.h"
#include "support/PrivateXServer.h"
#include "support/TestXServer.h"

namespace vx::WindowFocusTests {
namespace {

// On a server of the test's own, where no window manager runs: the window in front is what the
// root names, and a window given the focus gets it from the server directly.
class WindowFocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_XVFB();
    ASSERT_TRUE(server.ready()) << server.error();
    auto opened = WindowFocus::open(std::string(server.display()));
    ASSERT_TRUE(opened) << opened.error().message();
    focus.emplace(std::move(*opened));
  }

  xcb_window_t inputFocus() {
    XcbReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
    return reply ? reply->focus : XCB_NONE;
  }

  testing::PrivateXServer server{640, 480};
  testing::TestXClient x{server.display()};
  std::optional<WindowFocus> focus;
};

TEST_F(WindowFocusTest, TheActiveWindowIsTheOneTheRootNames) {
  EXPECT_EQ(focus->activeWindow(), std::nullopt);
  const xcb_window_t window = x.createWindow({.netTitle = "Editor"});
  x.setRootWindows("_NET_ACTIVE_WINDOW", {window});
  EXPECT_EQ(focus->activeWindow(), window);
  x.setRootWindows("_NET_ACTIVE_WINDOW", {XCB_NONE});
  EXPECT_EQ(focus->activeWindow(), std::nullopt);
}

TEST_F(WindowFocusTest, ActivatingGivesTheWindowTheFocusAndReleasingGivesItToThePointer) {
  const xcb_window_t first = x.createWindow({.netTitle = "First"});
  const xcb_window_t second = x.createWindow({.netTitle = "Second"});
  ASSERT_TRUE(focus->activate(first));
  EXPECT_EQ(inputFocus(), first);
  ASSERT_TRUE(focus->activate(second));
  EXPECT_EQ(inputFocus(), second);
  ASSERT_TRUE(focus->releaseFocus());
  EXPECT_EQ(inputFocus(), static_cast<xcb_window_t>(XCB_INPUT_FOCUS_POINTER_ROOT));
  // A window that has gone is reported, not given the focus.
  x.destroyWindow(first);
  const auto gone = focus->activate(first);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), DesktopError::windowGone());
}

}  // namespace
}  // namespace vx::WindowFocusTests
