// The recorder's panels, window list and area picking on a real X server: each test starts a
// private Xvfb and runs its half that needs Qt on that display (a DISABLED_ test of this same
// program, which the parent runs with the X platform) in a child process, since this process's
// application already runs offscreen.

#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "RecorderFixture.h"
#include "app/DesignSystem/WindowProtection.h"
#include "app/Recorder/DisplayPicker.h"
#include "app/Recorder/FloatingPanel.h"
#include "app/Recorder/PickableWindow.h"
#include "app/Recorder/ScreenInfo.h"
#include "app/Recorder/SelectionOverlay.h"
#include "capture/ScreenStream.h"
#include "capture/SourceListing.h"
#include "platform/display/x11/X11Desktop.h"
#include "platform/display/x11/X11Displays.h"
#include "support/ChildTestOnXServer.h"
#include "support/PrivateXServer.h"
#include "support/TestXServer.h"

namespace vx {
namespace recorder_x11_tests {

// Runs `command` (a shell command line) against `display`; true when it succeeded.
bool runOn(const char* display, const std::string& command) {
  return std::system(("DISPLAY=" + std::string(display) + " " + command).c_str()) == 0;
}

void expectChildPasses(const std::string& test, const std::vector<std::string>& environment = {},
                       int width = 1280, int height = 720,
                       const std::vector<std::string>& serverCommands = {}) {
  testing::PrivateXServer server(width, height);
  ASSERT_TRUE(server.ready()) << server.error();
  for (const std::string& command : serverCommands) ASSERT_TRUE(runOn(server.display(), command)) << command;
  // A name with its suite ("Suite.DISABLED_Case") runs as it stands. Capture protection is on in
  // the child unless the test allows capture itself.
  const std::string named = test.find('.') == std::string::npos ? "RecorderX11Child." + test : test;
  std::vector<std::string> changes = {"VEXMARA_ALLOW_CAPTURE"};
  changes.insert(changes.end(), environment.begin(), environment.end());
  int status = -1;
  const std::string output = testing::runChildTestOn(server.display(), named, status, changes);
  testing::expectChildPassed(output, status);
}

TEST(RecorderX11, PanelsFloatStackInLevelOrderAndLetClicksThrough) {
  VX_REQUIRE_XVFB();
  expectChildPasses("DISABLED_Panels");
}

TEST(RecorderX11, PanelsCarryNoMarkWhenCaptureIsAllowed) {
  VX_REQUIRE_XVFB();
  expectChildPasses("DISABLED_Panels", {"VEXMARA_ALLOW_CAPTURE=1"});
}

TEST(RecorderX11, OnScreenListsExactlyTheOfferedWindowsFrontToBack) {
  VX_REQUIRE_XVFB();
  expectChildPasses("DISABLED_OnScreen");
}

TEST(RecorderX11, AnAreaDrawnWithXdotoolBecomesTheSelection) {
  VX_REQUIRE_XVFB();
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  expectChildPasses("DISABLED_AreaDrawn");
}

// Xvfb has one RandR output ("screen"): the left half keeps it, the right half is a monitor that
// shows none, as `xrandr --setmonitor ... none` makes.
TEST(RecorderX11, TwoMonitorsMadeWithXrandrAreTwoScreensAndTwoSources) {
  VX_REQUIRE_XVFB();
  if (std::system("command -v xrandr >/dev/null 2>&1") != 0) GTEST_SKIP() << "xrandr is not installed";
  expectChildPasses("RecorderX11Monitors.DISABLED_TwoMonitors", {}, 1920, 720,
                    {"xrandr --setmonitor RIGHT 960/254x720/190+960+0 none",
                     "xrandr --setmonitor LEFT 960/254x720/190+0+0 screen"});
}

// The screen made smaller twice, as a change of resolution does: the bar shown at the bottom of the
// first size would be left below the screen's edge, out of sight.
TEST(RecorderX11, TheBarComesBackOntoAScreenMadeSmallerUnderIt) {
  VX_REQUIRE_XVFB();
  if (std::system("command -v xrandr >/dev/null 2>&1") != 0) GTEST_SKIP() << "xrandr is not installed";
  expectChildPasses("RecorderX11Monitors.DISABLED_ScreenMadeSmaller", {}, 1920, 1080);
}

// --- The halves that run in the child, on the X platform.

std::vector<xcb_rectangle_t> shapeRectangles(testing::TestXClient& x, xcb_window_t window,
                                             xcb_shape_kind_t kind) {
  auto* reply =
      xcb_shape_get_rectangles_reply(x.get(), xcb_shape_get_rectangles(x.get(), window, kind), nullptr);
  std::vector<xcb_rectangle_t> result;
  if (reply) {
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
    result.assign(r, r + xcb_shape_get_rectangles_rectangles_length(reply));
  }
  std::free(reply);
  return result;
}

int inputRectangles(testing::TestXClient& x, xcb_window_t window) {
  return static_cast<int>(shapeRectangles(x, window, XCB_SHAPE_SK_INPUT).size());
}

bool shapeHolds(const std::vector<xcb_rectangle_t>& shape, int px, int py) {
  return std::ranges::any_of(shape, [&](const xcb_rectangle_t& r) {
    return px >= r.x && px < r.x + r.width && py >= r.y && py < r.y + r.height;
  });
}

bool onXPlatform() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

TEST(RecorderX11Child, DISABLED_Panels) {
  ASSERT_TRUE(onXPlatform());
  testing::TestXClient x(std::getenv("DISPLAY"));
  FloatingPanel bar(FloatingPanel::kBarLevel, false), overlay(FloatingPanel::kOverlayLevel, false),
      outline(FloatingPanel::kOverlayLevel, true);
  outline.setOpaqueShape([](QSize size) {
    const QRect outer(QPoint(0, 0), size);
    return QRegion(outer) - QRegion(outer.adjusted(2, 2, -2, -2));
  });
  bar.setKeepsContentCentred(true);
  bar.setFrame({100, 100, 640, 100});
  overlay.setFrame({0, 0, 1280, 720});
  outline.setFrame({200, 200, 408, 308});
  bar.orderFront();
  overlay.orderFront();
  outline.orderFront();
  QApplication::processEvents();
  x.sync();
  const auto ids = [](QWidget& w) { return static_cast<xcb_window_t>(w.winId()); };

  for (QWidget* panel :
       {static_cast<QWidget*>(&bar), static_cast<QWidget*>(&overlay), static_cast<QWidget*>(&outline)}) {
    const auto states = x.atomList(ids(*panel), "_NET_WM_STATE");
    for (const char* wanted : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                               "_NET_WM_STATE_SKIP_PAGER"}) {
      EXPECT_NE(std::ranges::find(states, x.atom(wanted)), states.end()) << wanted;
    }
    EXPECT_EQ(x.atomList(ids(*panel), "_NET_WM_DESKTOP"), (std::vector<xcb_atom_t>{0xFFFFFFFF}));
    EXPECT_EQ(!x.atomList(ids(*panel), "_VEXMARA_PROTECTED").empty(), WindowProtection::isEnabled());
  }
  // The outline lets every click through; the others take the pointer everywhere.
  EXPECT_EQ(inputRectangles(x, ids(outline)), 0);
  EXPECT_GE(inputRectangles(x, ids(bar)), 1);
  // No compositing manager runs here: the outline keeps to its line's band, so that nothing of it
  // covers the recorded area, and a panel without a shape keeps its whole rectangle.
  EXPECT_FALSE(outline.isComposited());
  const auto band = shapeRectangles(x, ids(outline), XCB_SHAPE_SK_BOUNDING);
  EXPECT_TRUE(shapeHolds(band, 0, 0));
  EXPECT_TRUE(shapeHolds(band, 407, 307));
  EXPECT_FALSE(shapeHolds(band, 204, 154));
  EXPECT_FALSE(shapeHolds(band, 3, 100));
  EXPECT_TRUE(shapeHolds(shapeRectangles(x, ids(bar), XCB_SHAPE_SK_BOUNDING), 320, 50));
  // The bar keeps its picture centred while it is resized; the others keep the usual corner.
  const auto gravity = [&](QWidget& w) {
    auto* attributes =
        xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), ids(w)), nullptr);
    const int bitGravity = attributes ? attributes->bit_gravity : -1;
    std::free(attributes);
    return bitGravity;
  };
  EXPECT_EQ(gravity(bar), XCB_GRAVITY_CENTER);
  EXPECT_NE(gravity(overlay), XCB_GRAVITY_CENTER);
  // Level 5 stays above both level-4 panels, though they were shown after it.
  const auto stack = x.stacking();
  const auto at = [&](QWidget& w) { return std::ranges::find(stack, ids(w)) - stack.begin(); };
  EXPECT_LT(at(overlay), at(outline));
  EXPECT_LT(at(outline), at(bar));
  // The bar's global frame (y upward) on the 720-point screen: its top-left corner at y 520.
  auto* geometry = xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), ids(bar)), nullptr);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->x, 100);
  EXPECT_EQ(geometry->y, 520);
  EXPECT_EQ(geometry->width, 640);
  std::free(geometry);
}

TEST(RecorderX11Child, DISABLED_OnScreen) {
  ASSERT_TRUE(onXPlatform());
  testing::TestXClient x(std::getenv("DISPLAY"));
  const auto screens = ScreenInfo::all();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].frame, (RectF{0, 0, 1280, 720}));
  EXPECT_NE(screens[0].id, 0u);

  QWidget ours;
  ours.setWindowTitle(QStringLiteral("Vexmara"));
  ours.resize(300, 300);
  ours.show();
  QApplication::processEvents();
  const auto oursID = static_cast<xcb_window_t>(ours.winId());

  const xcb_window_t editor = x.createWindow({.netTitle = "notes.txt",
                                              .wmClass = "gedit",
                                              .pid = 77,
                                              .x = 100,
                                              .y = 100,
                                              .width = 400,
                                              .height = 300});
  const xcb_window_t dialog = x.createWindow({.netTitle = "Save \u202Eas",
                                              .wmClass = "gedit",
                                              .types = {"_NET_WM_WINDOW_TYPE_DIALOG"},
                                              .width = 300,
                                              .height = 200});
  const xcb_window_t dock = x.createWindow(
      {.netTitle = "panel", .types = {"_NET_WM_WINDOW_TYPE_DOCK"}, .width = 500, .height = 90});
  const xcb_window_t tiny = x.createWindow({.netTitle = "tiny", .width = 80, .height = 300});
  const xcb_window_t hidden = x.createWindow({.netTitle = "hidden", .mapped = false});
  const xcb_window_t faint = x.createWindow({.netTitle = "faint"});
  const std::uint32_t opacity = 0x0A000000;  // about 4 %
  xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, faint, x.atom("_NET_WM_WINDOW_OPACITY"),
                      XCB_ATOM_CARDINAL, 32, 1, &opacity);
  const xcb_window_t untitled =
      x.createWindow({.wmClass = "xterm", .x = 600, .y = 50, .width = 120, .height = 90});
  // Bottom to top.
  x.setRootWindows("_NET_CLIENT_LIST_STACKING",
                   {oursID, untitled, editor, dock, tiny, hidden, faint, dialog});

  const auto windows = PickableWindow::onScreen();
  std::vector<std::uint32_t> listed;
  for (const auto& w : windows) listed.push_back(w.id);
  EXPECT_EQ(listed, (std::vector<std::uint32_t>{dialog, editor, untitled}));
  ASSERT_EQ(windows.size(), 3u);
  EXPECT_EQ(windows[0].title, "Save as");
  EXPECT_EQ(windows[1], (PickableWindow{editor, "notes.txt", "gedit", 77, {100, 100, 400, 300}}));
  EXPECT_EQ(windows[2].title, "xterm");
}

TEST(RecorderX11Child, DISABLED_AreaDrawn) {
  ASSERT_TRUE(onXPlatform());
  const auto screens = ScreenInfo::all();
  ASSERT_EQ(screens.size(), 1u);
  const ScreenInfo screen = screens[0];
  PickingState state;
  state.pickMode = PickMode::area;
  SelectionOverlay* overlay = nullptr;
  PickingActions actions;
  actions.setSelection = [&](std::optional<Selection> s) {
    if (s == state.selection) return;
    state.selection = std::move(s);
    overlay->setState(state);
  };
  actions.setHoveredScreen = [&](std::optional<std::uint32_t> id) {
    if (id == state.hoveredScreen) return;
    state.hoveredScreen = id;
    overlay->setState(state);
  };
  FloatingPanel panel(FloatingPanel::kOverlayLevel, false);
  overlay = new SelectionOverlay(screen, actions);
  panel.setContent(overlay);
  panel.setFrame(screen.frame);
  overlay->setState(state);
  panel.orderFront();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 30'000));
  // Without a compositing manager the dimming lies over a picture of the desktop.
  EXPECT_TRUE(panel.hasDesktopBackdrop());

  const auto xdotool = [](const std::string& arguments) {
    EXPECT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
    QTest::qWait(50);
    QApplication::processEvents();
  };
  xdotool("mousemove 200 150");
  xdotool("mousedown 1");
  xdotool("mousemove 350 250");
  xdotool("mousemove 500 400");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return state.selection == Selection::area(screen.id, {200, 150, 300, 250});
      },
      30'000))
      << (state.selection && state.selection->asArea() ? state.selection->asArea()->rect.width : -1);
  xdotool("mouseup 1");
  QTest::qWait(100);
  EXPECT_EQ(state.selection, Selection::area(screen.id, {200, 150, 300, 250}));
  EXPECT_EQ(state.hoveredScreen, screen.id);
}

using RecorderX11Monitors = recorder_testing::RecorderFixture;

TEST_F(RecorderX11Monitors, DISABLED_TwoMonitors) {
  ASSERT_TRUE(onXPlatform());
  const auto screens = ScreenInfo::all();
  ASSERT_EQ(screens.size(), 2u);
  // The monitor at the origin is the main one, and keeps its output's id.
  EXPECT_EQ(screens[0].name, "LEFT");
  EXPECT_EQ(screens[0].frame, (RectF{0, 0, 960, 720}));
  EXPECT_EQ(screens[0].id & X11Displays::outputlessIDBit, 0u);
  EXPECT_EQ(screens[1].name, "RIGHT");
  EXPECT_EQ(screens[1].frame, (RectF{960, 0, 960, 720}));
  EXPECT_NE(screens[1].id & X11Displays::outputlessIDBit, 0u);
  EXPECT_EQ(ScreenInfo::all(), screens) << "the ids hold from one reading to the next";

  // The capture engine offers the same displays under the same ids, and finds each by its id.
  auto desktop = openX11Desktop();
  ASSERT_TRUE(desktop);
  const auto sources = SourceListing::availableSources(**desktop, SourceListing::OwnWindows::leftOut);
  ASSERT_TRUE(sources);
  std::vector<std::string> displaySources;
  for (const CaptureSource& source : *sources) {
    if (source.kind == CaptureSource::Kind::display) displaySources.push_back(source.id);
  }
  // The engine lists them in the server's order.
  std::ranges::sort(displaySources);
  std::vector<std::string> screenSources{"display-" + std::to_string(screens[0].id),
                                         "display-" + std::to_string(screens[1].id)};
  std::ranges::sort(screenSources);
  EXPECT_EQ(displaySources, screenSources);
  const auto right = ScreenStream::makeFilter(**desktop, CaptureTarget::display(screens[1].id), false);
  ASSERT_TRUE(right);
  EXPECT_EQ(right->captureFrame, (RectF{960, 0, 960, 720}));

  // Picking a display puts a display picker over each monitor.
  makeModel(recorderServices());
  RecorderEnvironment env = environment();
  env.screens = [] { return ScreenInfo::all(); };
  env.pointer = [] { return PointF{1200, 300}; };
  controller = std::make_unique<RecorderController>(std::move(env));
  controller->setModel(model.get());
  controller->beginPicking(PickMode::display);
  const auto pickedScreens = [&] {
    std::vector<ScreenInfo> result;
    for (SelectionOverlay* overlay : controller->overlays()) {
      if (overlay && dynamic_cast<DisplayPicker*>(overlay->picker())) result.push_back(overlay->screen());
    }
    return result;
  };
  EXPECT_EQ(pickedScreens(), screens);
  EXPECT_EQ(controller->selection(), Selection::display(screens[1].id));

  // A monitor removed: Qt's screen signals reach the controller, whose picking starts afresh on
  // the monitor that is left.
  const auto qtScreensBefore = QGuiApplication::screens().size();
  std::printf("Qt screens with two monitors: %d\n", static_cast<int>(qtScreensBefore));
  ASSERT_EQ(std::system("xrandr --delmonitor RIGHT"), 0);
  EXPECT_EQ(ScreenInfo::all().size(), 1u);
  const bool followed = QTest::qWaitFor([&] { return pickedScreens().size() == 1; }, 30'000);
  std::printf("Qt screens after the removal: %d\n", static_cast<int>(QGuiApplication::screens().size()));
  // Qt's xcb platform makes a screen of every RandR monitor, one without an output too.
  EXPECT_EQ(qtScreensBefore, 2);
  if (qtScreensBefore == 2) {
    ASSERT_TRUE(followed);
    EXPECT_EQ(pickedScreens().front().id, screens[0].id);
    EXPECT_EQ(controller->selection(), Selection::display(screens[0].id));
  }
}

// Xvfb takes any mode added to its one output: the screen becomes `width` × `height`.
bool resizeScreen(int width, int height) {
  const std::string mode = std::to_string(width) + "x" + std::to_string(height) + "_test";
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string timing = " 60 " + std::to_string(width) + " " + std::to_string(width + 8) + " " +
                             std::to_string(width + 16) + " " + std::to_string(width + 24) + " " +
                             std::to_string(height) + " " + std::to_string(height + 2) + " " +
                             std::to_string(height + 4) + " " + std::to_string(height + 6);
  return std::system(("xrandr --newmode " + mode + timing + " && xrandr --addmode screen " + mode +
                      " && xrandr --output screen --mode " + mode + " --fb " + size)
                         .c_str()) == 0;
}

TEST_F(RecorderX11Monitors, DISABLED_ScreenMadeSmaller) {
  ASSERT_TRUE(onXPlatform());
  makeModel(recorderServices());
  RecorderEnvironment env = environment();
  env.screens = [] { return ScreenInfo::all(); };
  controller = std::make_unique<RecorderController>(std::move(env));
  controller->setModel(model.get());
  controller->showBar();
  QWidget* bar = controller->barPanel();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
  ASSERT_GT(bar->geometry().bottom(), 900) << "the bar sits at the bottom of the first size";
  const auto onScreen = [&](QRect screen) {
    return QTest::qWaitFor([&] { return screen.contains(bar->geometry()); }, 30'000);
  };

  ASSERT_TRUE(resizeScreen(1600, 900));
  EXPECT_TRUE(onScreen({0, 0, 1600, 900})) << bar->geometry().x() << "," << bar->geometry().y();
  ASSERT_TRUE(resizeScreen(1280, 720));
  EXPECT_TRUE(onScreen({0, 0, 1280, 720})) << bar->geometry().x() << "," << bar->geometry().y();
  EXPECT_TRUE(bar->isVisible());

  // A bar still on its screen stays where it is.
  const QRect placed = bar->geometry();
  ASSERT_TRUE(resizeScreen(1200, 720));
  QTest::qWait(300);
  EXPECT_EQ(bar->geometry(), placed);
}

}  // namespace recorder_x11_tests
}  // namespace vx
