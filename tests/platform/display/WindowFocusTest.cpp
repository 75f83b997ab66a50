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

// Where a window manager runs (one of the test's own here, announcing itself as managers do), the
// window is asked of it as the desktop's pager asks, at the server's time now: a manager that
// guards against focus stealing compares that time with the person's last click. Its mark of a
// window that demands attention is asked away the same way.
TEST_F(WindowFocusTest, WhereAWindowManagerRunsItIsAskedAtTheServersTimeNow) {
  const xcb_window_t window = x.createWindow({.netTitle = "Editor"});
  EXPECT_EQ(focus->askToActivate(window), false) << "asked with no window manager to ask";
  EXPECT_EQ(focus->withdrawAttention(window), false);

  const xcb_window_t manager = x.createWindow({.netTitle = "Manager", .mapped = false});
  x.setRootWindows("_NET_SUPPORTING_WM_CHECK", {manager});
  const xcb_atom_t check = x.atom("_NET_SUPPORTING_WM_CHECK");
  xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, manager, check, XCB_ATOM_WINDOW, 32, 1, &manager);
  const std::uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
  xcb_change_window_attributes(x.get(), x.root(), XCB_CW_EVENT_MASK, events);
  // The server's time before the request: that of a change of the test's own.
  xcb_change_property(x.get(), XCB_PROP_MODE_APPEND, x.root(), check, XCB_ATOM_WINDOW, 32, 0, nullptr);
  x.sync();
  xcb_timestamp_t before = 0;
  std::optional<xcb_client_message_event_t> asked;
  ASSERT_EQ(focus->askToActivate(window), true);
  while (xcb_generic_event_t* event = xcb_wait_for_event(x.get())) {
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY && before == 0)
      before = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
    if (type == XCB_CLIENT_MESSAGE) asked = *reinterpret_cast<xcb_client_message_event_t*>(event);
    std::free(event);
    if (asked) break;
  }
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->type, x.atom("_NET_ACTIVE_WINDOW"));
  EXPECT_EQ(asked->window, window);
  EXPECT_EQ(asked->data.data32[0], 2u) << "not asked as the pager asks";
  EXPECT_GT(before, 0u);
  EXPECT_GE(asked->data.data32[1], before) << "asked at a time before the request";

  ASSERT_EQ(focus->withdrawAttention(window), true);
  std::optional<xcb_client_message_event_t> withdrawn;
  while (xcb_generic_event_t* event = xcb_wait_for_event(x.get())) {
    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
      withdrawn = *reinterpret_cast<xcb_client_message_event_t*>(event);
    std::free(event);
    if (withdrawn) break;
  }
  ASSERT_TRUE(withdrawn);
  EXPECT_EQ(withdrawn->type, x.atom("_NET_WM_STATE"));
  EXPECT_EQ(withdrawn->window, window);
  EXPECT_EQ(withdrawn->data.data32[0], 0u) << "not a removal";
  EXPECT_EQ(withdrawn->data.data32[1], x.atom("_NET_WM_STATE_DEMANDS_ATTENTION"));
}

}  // namespace
}  // namespace vx::WindowFocusTests
