#include "platform/display/PanelWindows.h"

#include <gtest/gtest.h>
#include <xcb/shape.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/display/PanelFrame.h"
#include "support/PrivateXServer.h"
#include "support/TestXServer.h"

namespace vx {
namespace {

using testing::PrivateXServer;
using testing::TestXClient;

TEST(PanelFrameTest, ClampsToWhatSixteenBitGeometryHolds) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x, y, width, height;
    PanelFrame expected;
  };
  const Case cases[] = {
      {10, 20, 300, 40, {10, 20, 300, 40}},
      {10.4, 20.6, 299.5, 0.4, {10, 21, 300, 1}},
      {0, 0, 0, -5, {0, 0, 1, 1}},
      {0, 0, 40000, 32768, {0, 0, 32767, 32767}},
      {-40000, 40000, 1, 1, {-32768, 32767, 1, 1}},
      {nan, nan, nan, nan, {0, 0, 1, 1}},
      {-inf, inf, inf, -inf, {-32768, 32767, 32767, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clampPanelFrame(c.x, c.y, c.width, c.height), c.expected)
        << c.x << " " << c.y << " " << c.width << " " << c.height;
  }
}

// Positions in `stacking` (bottom to top) of each window.
std::vector<long> positions(const std::vector<xcb_window_t>& stacking, const std::vector<xcb_window_t>& windows) {
  std::vector<long> result;
  for (xcb_window_t w : windows) result.push_back(std::ranges::find(stacking, w) - stacking.begin());
  return result;
}

class PanelWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_TEST_DISPLAY();
    auto opened = PanelWindows::open(testing::testDisplay());
    ASSERT_TRUE(opened) << opened.error().message();
    panels.emplace(std::move(*opened));
  }

  std::optional<PanelWindows> panels;
};

TEST_F(PanelWindowsTest, AFloatingPanelIsAboveStickyAndOutOfTaskbarAndPagerKeepingItsOtherStates) {
  TestXClient x;
  const auto window = x.createWindow({.states = {"_NET_WM_STATE_MODAL"}, .mapped = false});
  ASSERT_TRUE(panels->makeFloating(window));
  // Twice: each state is there once.
  ASSERT_TRUE(panels->makeFloating(window));
  auto states = x.atomList(window, "_NET_WM_STATE");
  std::vector<xcb_atom_t> expected = {x.atom("_NET_WM_STATE_MODAL"), x.atom("_NET_WM_STATE_ABOVE"),
                                      x.atom("_NET_WM_STATE_STICKY"), x.atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                      x.atom("_NET_WM_STATE_SKIP_PAGER")};
  EXPECT_EQ(states, expected);
  EXPECT_EQ(x.atomList(window, "_NET_WM_DESKTOP"), std::vector<xcb_atom_t>{0xFFFFFFFF});
  x.destroyWindow(window);
}

TEST_F(PanelWindowsTest, AWindowThatIsGoneIsSaidToBe) {
  TestXClient x;
  const auto window = x.createWindow({.mapped = false});
  x.destroyWindow(window);
  const auto floating = panels->makeFloating(window);
  ASSERT_FALSE(floating);
  EXPECT_EQ(floating.error(), DesktopError::windowGone());
  EXPECT_EQ(panels->setIgnoresMouse(window, true).error(), DesktopError::windowGone());
  EXPECT_EQ(panels->restack({{window, 4}}).error(), DesktopError::windowGone());
  EXPECT_EQ(panels->markProtected(window).error(), DesktopError::windowGone());
  EXPECT_EQ(panels->prepareFloating(window, true, true).error(), DesktopError::windowGone());
  // The connection goes on serving.
  const auto next = x.createWindow({.mapped = false});
  EXPECT_TRUE(panels->makeFloating(next));
  x.destroyWindow(next);
}

TEST_F(PanelWindowsTest, APanelPreparedAtOnceFloatsLetsTheMouseThroughAndKeepsItsContentCentred) {
  TestXClient x;
  const auto window = x.createWindow({.width = 120, .height = 90});
  ASSERT_TRUE(panels->prepareFloating(window, true, true));
  const std::vector<xcb_atom_t> floating = {x.atom("_NET_WM_STATE_ABOVE"), x.atom("_NET_WM_STATE_STICKY"),
                                            x.atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                            x.atom("_NET_WM_STATE_SKIP_PAGER")};
  EXPECT_EQ(x.atomList(window, "_NET_WM_STATE"), floating);
  auto* shape = xcb_shape_get_rectangles_reply(
      x.get(), xcb_shape_get_rectangles(x.get(), window, XCB_SHAPE_SK_INPUT), nullptr);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(xcb_shape_get_rectangles_rectangles_length(shape), 0);
  std::free(shape);
  auto* attributes =
      xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), window), nullptr);
  ASSERT_NE(attributes, nullptr);
  EXPECT_EQ(attributes->bit_gravity, XCB_GRAVITY_CENTER);
  std::free(attributes);
  // Taking the mouse again, with the gravity left alone.
  ASSERT_TRUE(panels->prepareFloating(window, false, false));
  shape = xcb_shape_get_rectangles_reply(
      x.get(), xcb_shape_get_rectangles(x.get(), window, XCB_SHAPE_SK_INPUT), nullptr);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(xcb_shape_get_rectangles_rectangles_length(shape), 1);
  std::free(shape);
  x.destroyWindow(window);
}

TEST_F(PanelWindowsTest, AMarkedPanelCarriesTheMarkOurRecordingsLeaveOut) {
  TestXClient x;
  const auto window = x.createWindow({.mapped = false});
  EXPECT_TRUE(x.atomList(window, "_VEXMARA_PROTECTED").empty());
  ASSERT_TRUE(panels->markProtected(window));
  EXPECT_EQ(x.atomList(window, "_VEXMARA_PROTECTED"), std::vector<xcb_atom_t>{1});
  x.destroyWindow(window);
}

// A showing's preparation: the floating, the mark when asked, and the compositing manager's answer
// (here a selection owner standing in for one), a gone window said to be gone.
TEST_F(PanelWindowsTest, APanelsShowingFloatsMarksAndSaysWhetherACompositorRuns) {
  testing::XServerLock lock;
  TestXClient x;
  const auto window = x.createWindow({.mapped = false});
  const PanelShowingAnswer plain = panels->prepareShowing(window, {.ignoresMouse = true});
  ASSERT_TRUE(plain.floating);
  EXPECT_FALSE(plain.marked);
  EXPECT_FALSE(plain.compositorRuns);
  EXPECT_FALSE(plain.windowManagerRuns);
  EXPECT_TRUE(x.atomList(window, "_VEXMARA_PROTECTED").empty());
  EXPECT_EQ(x.atomList(window, "_NET_WM_STATE").size(), 4u);

  const auto compositor = x.createWindow({.mapped = false});
  xcb_set_selection_owner(x.get(), compositor, x.atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
  x.sync();
  const PanelShowingAnswer marked = panels->prepareShowing(window, {.markProtected = true});
  ASSERT_TRUE(marked.floating);
  EXPECT_TRUE(marked.marked);
  EXPECT_TRUE(marked.compositorRuns);
  EXPECT_TRUE(panels->compositorRuns());
  EXPECT_EQ(x.atomList(window, "_VEXMARA_PROTECTED"), std::vector<xcb_atom_t>{1});
  x.destroyWindow(compositor);
  EXPECT_FALSE(panels->compositorRuns());

  x.destroyWindow(window);
  const PanelShowingAnswer gone = panels->prepareShowing(window, {.markProtected = true});
  EXPECT_EQ(gone.floating.error(), DesktopError::windowGone());
  EXPECT_FALSE(gone.marked);
}

TEST_F(PanelWindowsTest, APanelThatIgnoresTheMouseHasAnEmptyInputShapeUntilItTakesTheMouseAgain) {
  TestXClient x;
  const auto window = x.createWindow({.x = 30, .y = 40, .width = 120, .height = 90});
  const auto inputRectangles = [&] {
    auto* reply = xcb_shape_get_rectangles_reply(
        x.get(), xcb_shape_get_rectangles(x.get(), window, XCB_SHAPE_SK_INPUT), nullptr);
    std::vector<std::array<int, 4>> result;
    if (reply) {
      const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
      for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
        result.push_back({r[i].x, r[i].y, r[i].width, r[i].height});
    }
    std::free(reply);
    return result;
  };
  const std::vector<std::array<int, 4>> whole = {{0, 0, 120, 90}};
  EXPECT_EQ(inputRectangles(), whole);
  ASSERT_TRUE(panels->setIgnoresMouse(window, true));
  EXPECT_TRUE(inputRectangles().empty());
  ASSERT_TRUE(panels->setIgnoresMouse(window, false));
  EXPECT_EQ(inputRectangles(), whole);
  x.destroyWindow(window);
}

TEST_F(PanelWindowsTest, RestackingPutsOurPanelsOnTopInLevelOrder) {
  TestXClient x;
  const auto bar = x.createWindow({.width = 50, .height = 20});
  const auto bubble = x.createWindow({.width = 50, .height = 50});
  const auto outline = x.createWindow({.width = 60, .height = 60});
  const auto overlay = x.createWindow({.width = 70, .height = 70});
  const auto other = x.createWindow({.width = 80, .height = 80});
  // Levels 5 over 4; within a level the order given.
  ASSERT_TRUE(panels->restack({{bar, 5}, {overlay, 4}, {bubble, 5}, {outline, 4}}));
  x.sync();
  auto at = positions(x.stacking(), {other, overlay, outline, bar, bubble});
  EXPECT_TRUE(std::ranges::is_sorted(at)) << at[0] << " " << at[1] << " " << at[2] << " " << at[3] << " " << at[4];

  // A window shown later goes on top, and below our panels again once they are restacked.
  const auto later = x.createWindow({.width = 90, .height = 90});
  ASSERT_TRUE(panels->restack({{bubble, 5}, {bar, 5}, {overlay, 4}, {outline, 4}}));
  x.sync();
  at = positions(x.stacking(), {other, later, overlay, outline, bubble, bar});
  EXPECT_TRUE(std::ranges::is_sorted(at)) << at[0] << " " << at[1] << " " << at[2] << " " << at[3] << " " << at[4];
  for (auto w : {bar, bubble, outline, overlay, other, later}) x.destroyWindow(w);
}

// A window manager of the test's own on a server of its own: it announces itself on the root and
// takes the requests sent to the root, which a window manager answers.
TEST(PanelWindowsWithManagerTest, AsksTheWindowManagerForTheStatesAndTheStackingOfShownPanels) {
  VX_REQUIRE_XVFB();
  PrivateXServer server(640, 480);
  ASSERT_TRUE(server.ready()) << server.error();
  TestXClient manager(server.display());
  const auto panel = manager.createWindow({});
  const auto lower = manager.createWindow({});
  const auto check = manager.createWindow({.mapped = false});
  const xcb_atom_t supporting = manager.atom("_NET_SUPPORTING_WM_CHECK");
  for (xcb_window_t on : {manager.root(), check}) {
    xcb_change_property(manager.get(), XCB_PROP_MODE_REPLACE, on, supporting, XCB_ATOM_WINDOW, 32, 1, &check);
  }
  const std::uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(manager.get(), manager.root(), XCB_CW_EVENT_MASK, &redirect);
  manager.sync();

  auto opened = PanelWindows::open(std::string(server.display()));
  ASSERT_TRUE(opened) << opened.error().message();
  // The showing finds the window manager and hands it on to the restack.
  const PanelShowingAnswer shown = opened->prepareShowing(panel, {});
  ASSERT_TRUE(shown.floating);
  EXPECT_TRUE(shown.windowManagerRuns);
  ASSERT_TRUE(opened->restack({{panel, 5}, {lower, 4}}, shown.windowManagerRuns));

  std::vector<std::array<std::uint32_t, 6>> messages;  // type, window, data 0…3
  while (messages.size() < 5) {
    xcb_generic_event_t* event = xcb_wait_for_event(manager.get());
    ASSERT_NE(event, nullptr);
    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
      const auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
      messages.push_back({m->type, m->window, m->data.data32[0], m->data.data32[1], m->data.data32[2],
                          m->data.data32[3]});
    }
    std::free(event);
  }
  const xcb_atom_t state = manager.atom("_NET_WM_STATE");
  const xcb_atom_t restack = manager.atom("_NET_RESTACK_WINDOW");
  const std::vector<std::array<std::uint32_t, 6>> expected = {
      {state, panel, 1, manager.atom("_NET_WM_STATE_ABOVE"), manager.atom("_NET_WM_STATE_STICKY"), 1},
      {state, panel, 1, manager.atom("_NET_WM_STATE_SKIP_TASKBAR"), manager.atom("_NET_WM_STATE_SKIP_PAGER"), 1},
      {manager.atom("_NET_WM_DESKTOP"), panel, 0xFFFFFFFF, 1, 0, 0},
      {restack, lower, 2, XCB_NONE, XCB_STACK_MODE_ABOVE, 0},
      {restack, panel, 2, lower, XCB_STACK_MODE_ABOVE, 0},
  };
  EXPECT_EQ(messages, expected);
}

}  // namespace
}  // namespace vx
