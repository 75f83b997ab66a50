// The recorder bar beside each picker, as the application shows them on an X server of the test's
// own, with no window manager and under openbox: the bar stays above the picker's dimming (and so
// takes clicks) and the area picker's aspect bar never shares its place. With VEXMARA_SHOTS_DIR set
// the screen's lower part is written there for each, to be looked at.

#include <sys/stat.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Recorder/IdleBar.h"
#include "app/Recorder/RecorderBar.h"
#include "app/Recorder/RecorderBarState.h"
#include "platform/display/x11/XcbConnection.h"
#include "support/AppLaunchEnvironment.h"
#include "support/PrivateXServer.h"
#include "support/ScreenWindows.h"
#include "support/TestXServer.h"
#include "support/WaitUntil.h"
#include "support/WindowManagerReady.h"

namespace vx::RecorderWindowManagerTests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::waitUntil;

using testing::find;
using testing::frameOf;
using testing::grab;
using testing::stacking;
using testing::viewable;

bool run(const char* display, const QStringList& command) {
  QProcess tool;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("DISPLAY", display);
  tool.setProcessEnvironment(e);
  tool.start(command.front(), command.mid(1));
  return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

struct Setting {
  bool openbox;
  const char* pick;
};

std::string nameOf(const ::testing::TestParamInfo<Setting>& info) {
  return std::string(info.param.openbox ? "Openbox" : "NoWindowManager") + "_" + info.param.pick;
}

class RecorderWindowManager : public ::testing::TestWithParam<Setting> {
 protected:
  void SetUp() override {
    VX_REQUIRE_XVFB();
    ASSERT_TRUE(server.ready()) << server.error();
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    fs::create_directories(path("run"));
    ::chmod(path("run").c_str(), 0700);
    if (GetParam().openbox) {
      if (std::system("command -v openbox >/dev/null 2>&1") != 0) GTEST_SKIP() << "openbox is not installed";
      windowManager.setProcessEnvironment(environment());
      windowManager.start(QStringLiteral("openbox"), {});
      ASSERT_TRUE(windowManager.waitForStarted(30000));
      ASSERT_TRUE(testing::waitUntilWindowManagerManages(x, 90s)) << "openbox did not start managing windows";
    }
  }
  void TearDown() override {
    for (QProcess* process : {&app, &windowManager}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->kill();
      process->waitForFinished(10000);
    }
  }

  fs::path path(const std::string& name) const { return fs::path(home.path().toStdString()) / name; }

  QProcessEnvironment environment() const {
    QProcessEnvironment e = testing::appLaunchEnvironment(server.display(), home.path().toStdString());
    return e;
  }

  testing::PrivateXServer server{1280, 720};
  testing::TestXClient x{server.display()};
  QTemporaryDir home;
  QProcess windowManager;
  QProcess app;
};

TEST_P(RecorderWindowManager, TheBarStaysAbovePickerAndAspectBar) {
  const Setting setting = GetParam();
  // Something on the desktop for the dimming to show on, and for the window picker to offer.
  const xcb_window_t notes = x.createWindow(
      {.netTitle = "Notes", .wmClass = "Notes", .x = 80, .y = 60, .width = 700, .height = 500});
  if (!setting.openbox) x.setRootWindows("_NET_CLIENT_LIST_STACKING", {notes});
  xcb_flush(x.get());

  app.setProcessEnvironment(environment());
  app.setProcessChannelMode(QProcess::ForwardedChannels);
  app.start(QStringLiteral(VEXMARA_APP_PATH), {"--pick", setting.pick});
  ASSERT_TRUE(app.waitForStarted(30000));
  ASSERT_TRUE(waitUntil([&] {
    const auto windows = stacking(x, setting.openbox);
    return find(windows, "Vexmara Picker") && find(windows, "Vexmara Recorder");
  })) << "no picker and bar";
  if (std::string(setting.pick) == "area") {
    // An area drawn, so that the aspect bar and the start card are up.
    ASSERT_TRUE(run(server.display(), {"xdotool", "mousemove", "300", "200", "mousedown", "1", "mousemove",
                                       "500", "350", "mousemove", "700", "450", "mouseup", "1"}));
  }
  // The window manager's raise of the focused picker comes after it is mapped.
  std::this_thread::sleep_for(1500ms);

  const auto windows = stacking(x, setting.openbox);
  const auto at = [&](const std::string& title) {
    for (std::size_t i = 0; i < windows.size(); ++i) {
      if (windows[i].first == title) return static_cast<int>(i);
    }
    return -1;
  };
  EXPECT_GT(at("Vexmara Recorder"), at("Vexmara Picker"));
  const auto bar = frameOf(x, *find(windows, "Vexmara Recorder"));
  ASSERT_TRUE(bar);
  EXPECT_TRUE(QRect(0, 0, 1280, 720).contains(*bar));

  const QRect lower(0, 720 - 200, 1280, 200);
  const QImage shot = grab(x, lower);
  ASSERT_FALSE(shot.isNull());
  if (const char* folder = std::getenv("VEXMARA_SHOTS_DIR")) {
    fs::create_directories(folder);
    shot.save(QString::fromStdString(
        (fs::path(folder) / ("recorder-bar-" + nameOf({setting, 0}) + ".png")).string()));
  }

  // A click on the bar's Display while picking something else is the bar's: the display picker's
  // card comes up in the screen's middle.
  if (std::string(setting.pick) != "display") {
    const QImage before = grab(x, QRect(540, 310, 200, 100));
    // Display is the idle bar's first item, after its close button.
    const QPoint display(bar->x() + 98, bar->center().y());
    ASSERT_TRUE(run(server.display(), {"xdotool", "mousemove", QString::number(display.x()),
                                       QString::number(display.y()), "click", "1"}));
    EXPECT_TRUE(waitUntil([&] { return grab(x, QRect(540, 310, 200, 100)) != before; }, 20s))
        << "the click on the bar changed nothing";
  }
}

// The checks that do not depend on the pick: a run for each window manager, or under Openbox only.
class RecorderEachWindowManager : public RecorderWindowManager {};
class RecorderUnderOpenbox : public RecorderWindowManager {};

// The work area (the whole 720-point screen here) is no taller than the main window with its title
// bar: the window manager's placing leaves none of it outside.
TEST_P(RecorderUnderOpenbox, TheMainWindowOpensWithinTheWorkArea) {
  xcb_connection_t* c = x.get();
  const auto workArea = [&]() -> std::optional<QRect> {
    XcbReply<xcb_get_property_reply_t> area(xcb_get_property_reply(
        c, xcb_get_property(c, 0, x.root(), x.atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!area || xcb_get_property_value_length(area.get()) < 16) return std::nullopt;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(area.get()));
    return QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
  };
  ASSERT_TRUE(waitUntil([&] { return workArea().has_value(); }, 20s)) << "openbox wrote no work area";
  const QRect area = *workArea();

  app.setProcessEnvironment(environment());
  app.setProcessChannelMode(QProcess::ForwardedChannels);
  app.start(QStringLiteral(VEXMARA_APP_PATH), {});
  ASSERT_TRUE(app.waitForStarted(30000));
  ASSERT_TRUE(waitUntil([&] { return find(stacking(x, true), "Vexmara Recorder").has_value(); }));
  // A second launch brings up the main window.
  QProcess second;
  second.setProcessEnvironment(environment());
  second.start(QStringLiteral(VEXMARA_APP_PATH), {});
  ASSERT_TRUE(second.waitForFinished(60000));
  ASSERT_TRUE(waitUntil([&] { return find(stacking(x, true), "Vexmara").has_value(); }));
  // Its frame: the window with the decorations openbox gives it (_NET_FRAME_EXTENTS).
  const auto frame = [&]() -> std::optional<QRect> {
    const auto window = find(stacking(x, true), "Vexmara");
    if (!window) return std::nullopt;
    const auto inside = frameOf(x, *window);
    XcbReply<xcb_get_property_reply_t> extents(xcb_get_property_reply(
        c, xcb_get_property(c, 0, *window, x.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!inside || !extents || xcb_get_property_value_length(extents.get()) < 16) return std::nullopt;
    const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(extents.get()));
    return inside->adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
  };
  ASSERT_TRUE(waitUntil([&] { return frame().has_value(); }));
  // Placed once the window manager's moves have settled.
  std::this_thread::sleep_for(2500ms);
  const auto placed = frame();
  ASSERT_TRUE(placed);
  EXPECT_TRUE(area.contains(*placed))
      << placed->x() << "," << placed->y() << " " << placed->width() << "×" << placed->height();
}

// The viewable windows Qt shows as tooltips (override-redirect children of the root, managed or not).
std::vector<xcb_window_t> tooltips(testing::TestXClient& x) {
  std::vector<xcb_window_t> found;
  XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), x.root()), nullptr));
  if (!tree) return found;
  const xcb_atom_t tooltipType = x.atom("_NET_WM_WINDOW_TYPE_TOOLTIP");
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    if (!viewable(x, children[i])) continue;
    XcbReply<xcb_get_property_reply_t> type(xcb_get_property_reply(
        x.get(), xcb_get_property(x.get(), 0, children[i], x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 16),
        nullptr));
    if (!type || type->format != 32) continue;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(type.get()));
    const int count = xcb_get_property_value_length(type.get()) / 4;
    if (std::find(atoms, atoms + count, tooltipType) != atoms + count) found.push_back(children[i]);
  }
  return found;
}

// The bar never takes the keyboard, so it is never the active window: its tips must show all the
// same, for the pointer resting on an item, drawn in the interface's dark colours.
TEST_P(RecorderEachWindowManager, TheBarShowsATipForThePointerRestingOnAnItem) {
  app.setProcessEnvironment(environment());
  app.setProcessChannelMode(QProcess::ForwardedChannels);
  app.start(QStringLiteral(VEXMARA_APP_PATH), {});
  ASSERT_TRUE(app.waitForStarted(30000));
  ASSERT_TRUE(waitUntil([&] { return find(stacking(x, GetParam().openbox), "Vexmara Recorder").has_value(); }))
      << "no bar";
  std::this_thread::sleep_for(1500ms);
  const auto bar = frameOf(x, *find(stacking(x, GetParam().openbox), "Vexmara Recorder"));
  ASSERT_TRUE(bar);
  ASSERT_TRUE(tooltips(x).empty());
  // The close button, the bar's first item, says what it does ("Hide the recorder"); the items
  // whose tip would only repeat their label have none. The pointer comes to rest on its middle,
  // inside the bar's clear margin and its background's inset.
  const int barTop = bar->y() + RecorderBar::kMargin;
  const QPoint close(bar->x() + RecorderBar::kMargin + RecorderBar::kInsetX + IdleBar::kCloseWidth / 2,
                     bar->center().y());
  ASSERT_TRUE(run(server.display(), {"xdotool", "mousemove", QString::number(close.x() - 4),
                                     QString::number(close.y())}));
  ASSERT_TRUE(run(server.display(),
                  {"xdotool", "mousemove", QString::number(close.x()), QString::number(close.y())}));
  ASSERT_TRUE(waitUntil([&] { return !tooltips(x).empty(); }, 20s)) << "no tip came up over the bar";
  // Qt places the tip under the pointer and the bar then moves it: the frame read once it is still.
  std::optional<QRect> tip;
  ASSERT_TRUE(waitUntil([&] {
    const auto tips = tooltips(x);
    const auto now = tips.empty() ? std::nullopt : frameOf(x, tips.front());
    const bool still = now && tip && *now == *tip;
    tip = now;
    return still && tip->bottom() < barTop;
  }, 20s)) << "the tip is not above the bar: " << (tip ? tip->y() : -1) << " + " << (tip ? tip->height() : 0)
           << " against the bar's top at " << barTop;
  // Above the bar's background by the small gap, centred on the button, so that it covers no label.
  EXPECT_NEAR(tip->y() + tip->height(), barTop - RecorderBarStates::kToolTipGap, 1);
  EXPECT_NEAR(tip->center().x(), close.x(), 2);
  const QImage shot = grab(x, *tip);
  ASSERT_FALSE(shot.isNull());
  if (const char* folder = std::getenv("VEXMARA_SHOTS_DIR")) {
    fs::create_directories(folder);
    shot.save(QString::fromStdString(
        (fs::path(folder) / ("recorder-bar-tooltip-" + nameOf({GetParam(), 0}) + ".png")).string()));
  }
  // Mostly the raised surface behind light text, not a light box.
  double lightness = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) lightness += qGray(shot.pixel(x, y));
  EXPECT_LT(lightness / (shot.width() * shot.height()), 96);
}

INSTANTIATE_TEST_SUITE_P(Pickers, RecorderWindowManager,
                         ::testing::Values(Setting{false, "display"}, Setting{false, "window"},
                                           Setting{false, "area"}, Setting{true, "display"},
                                           Setting{true, "window"}, Setting{true, "area"}),
                         nameOf);
INSTANTIATE_TEST_SUITE_P(Pickers, RecorderEachWindowManager,
                         ::testing::Values(Setting{false, "display"}, Setting{true, "display"}), nameOf);
INSTANTIATE_TEST_SUITE_P(Pickers, RecorderUnderOpenbox, ::testing::Values(Setting{true, "display"}), nameOf);

}  // namespace
}  // namespace vx::RecorderWindowManagerTests
