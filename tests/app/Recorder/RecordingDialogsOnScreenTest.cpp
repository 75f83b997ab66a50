// The dialogs that follow a real recording as the screen shows them, on an X server of the test's
// own with no window manager and under openbox: the application records the display or an area
// (its own windows left out through the server's window pictures) or a window (through its own
// picture), and each dialog then up, the notice of a fault, the ready sheet and the export sheet,
// must be on the screen as the window itself holds it, never a black hole where it should be; and
// nothing the recording redirected stays redirected.

#include <sys/stat.h>
#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/display/x11/XcbConnection.h"
#include "support/AppLaunchEnvironment.h"
#include "support/PackagesInFolder.h"
#include "support/PrivatePulseServer.h"
#include "support/PrivateXServer.h"
#include "support/ScreenWindows.h"
#include "support/TestXServer.h"
#include "support/WaitUntil.h"
#include "support/WindowManagerReady.h"

namespace vx::RecordingDialogsOnScreenTests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::frameOf;
using testing::stacking;
using testing::waitUntil;

constexpr const char* kReadySheet = "Your video is ready";

bool run(const char* display, const QStringList& command) {
  QProcess tool;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("DISPLAY", display);
  tool.setProcessEnvironment(e);
  tool.start(command.front(), command.mid(1));
  return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Whether the server keeps a picture of its own for `window` (it is redirected): naming that
// picture fails with a Match error for a window drawn straight onto the screen.
bool isRedirected(testing::TestXClient& x, xcb_window_t window) {
  const xcb_pixmap_t picture = xcb_generate_id(x.get());
  XcbReply<xcb_generic_error_t> error(
      xcb_request_check(x.get(), xcb_composite_name_window_pixmap_checked(x.get(), window, picture)));
  if (error) return false;
  xcb_free_pixmap(x.get(), picture);
  return true;
}

std::uint8_t depthOf(testing::TestXClient& x, xcb_window_t window) {
  XcbReply<xcb_get_geometry_reply_t> g(
      xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), window), nullptr));
  return g ? g->depth : 0;
}

// How much of `picture` is black, and how much of it differs from `own` by more than a little.
struct Likeness {
  double black = 0;
  double unlike = 0;
};

Likeness compare(const QImage& screen, const QImage& own) {
  Likeness l;
  if (screen.isNull() || screen.size() != own.size()) return {1, 1};
  const double count = double(screen.width()) * screen.height();
  for (int y = 0; y < screen.height(); ++y) {
    const auto* s = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
    const auto* o = reinterpret_cast<const QRgb*>(own.constScanLine(y));
    for (int i = 0; i < screen.width(); ++i) {
      if ((s[i] & 0xffffff) == 0) l.black += 1 / count;
      const int d = std::max({std::abs(qRed(s[i]) - qRed(o[i])), std::abs(qGreen(s[i]) - qGreen(o[i])),
                              std::abs(qBlue(s[i]) - qBlue(o[i]))});
      if (d > 24) l.unlike += 1 / count;
    }
  }
  return l;
}

struct Setting {
  bool openbox;
  // A sound server to record from; without one the notice that the sound could not start comes
  // before the ready sheet.
  bool sound;
  const char* pick = "display";
};

class RecordingDialogsOnScreen : public ::testing::TestWithParam<Setting> {
 protected:
  void SetUp() override {
    VX_REQUIRE_XVFB();
    ASSERT_TRUE(server.ready()) << server.error();
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    fs::create_directories(path("run"));
    ::chmod(path("run").c_str(), 0700);
    if (managed()) {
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

  bool managed() const { return GetParam().openbox; }
  fs::path path(const std::string& name) const { return fs::path(home.path().toStdString()) / name; }

  QProcessEnvironment environment() const {
    QProcessEnvironment e = testing::appLaunchEnvironment(server.display(), home.path().toStdString());
    return e;
  }

  // The topmost viewable window titled `title` whose inside is as small as a dialog; none when
  // there is none.
  std::optional<xcb_window_t> dialog(const std::string& title) {
    const auto windows = stacking(x, managed());
    for (auto at = windows.rbegin(); at != windows.rend(); ++at) {
      if (at->first != title) continue;
      const auto frame = frameOf(x, at->second);
      if (frame && frame->width() < 900) return at->second;
    }
    return std::nullopt;
  }

  // The dialog `window` is on the screen as it holds itself: not black, and the screen's pixels
  // over it those it has drawn (read from its own picture where the server keeps one). Its
  // picture is written to VEXMARA_SHOTS_DIR when that is set.
  void expectOnScreen(xcb_window_t window, const std::string& name) {
    SCOPED_TRACE(name);
    // Until it has drawn and the screen holds still for it (a sheet slides or fades in), and shows
    // what the dialog holds: on a busy machine a sheet's first paint can come well after it is
    // mapped, while a window the screen leaves black stays so for the whole wait.
    std::optional<QRect> frame;
    QImage screen;
    Likeness likeness;
    int light = 0;
    const bool settled = waitUntil(
        [&] {
          frame = frameOf(x, window);
          if (!frame) return false;
          const QImage first = testing::grab(x, *frame);
          std::this_thread::sleep_for(300ms);
          screen = testing::grab(x, *frame);
          if (screen.isNull() || screen != first) return false;
          likeness = compare(screen, testing::grabOf(x, window, QRect(QPoint(0, 0), frame->size())));
          // The dark surface of a sheet, with its light texts.
          light = 0;
          for (int y = 0; y < screen.height(); ++y)
            for (int i = 0; i < screen.width(); ++i) light += qGray(screen.pixel(i, y)) > 200;
          return likeness.black < 0.2 && likeness.unlike < 0.02 && light > 50;
        },
        30s);
    ASSERT_TRUE(frame && !screen.isNull()) << "the screen never held still over " << name;
    if (const char* folder = std::getenv("VEXMARA_SHOTS_DIR")) {
      fs::create_directories(folder);
      std::string pick = GetParam().pick;
      pick = pick.substr(0, pick.find(':'));
      const std::string file = "on-screen-" + name + (managed() ? "-openbox" : "-bare") +
                               (GetParam().sound ? "" : "-without-sound") + "-" + pick + ".png";
      screen.save(QString::fromStdString((fs::path(folder) / file).string()));
    }
    EXPECT_TRUE(settled) << "the screen did not come to show the dialog";
    EXPECT_LT(likeness.black, 0.2) << "the screen shows black where the dialog is";
    EXPECT_LT(likeness.unlike, 0.02) << "the screen shows other pixels than the dialog holds";
    EXPECT_GT(light, 50) << "no text on the screen where the dialog is";
  }

  testing::PrivateXServer server{1280, 720};
  testing::TestXClient x{server.display()};
  QTemporaryDir home;
  QProcess windowManager;
  QProcess app;
};

TEST_P(RecordingDialogsOnScreen, AfterARecordingEachDialogIsOnTheScreenAndNothingStaysRedirected) {
  // Something on the desktop for the recording to take, drawn at the root's depth as most
  // programs' windows are.
  const xcb_window_t notes = x.createWindow(
      {.netTitle = "Notes", .wmClass = "Notes", .x = 60, .y = 60, .width = 500, .height = 300});
  if (!managed()) {
    x.setRootWindows("_NET_CLIENT_LIST_STACKING", {notes});
    x.setRootWindows("_NET_ACTIVE_WINDOW", {notes});
  }
  const std::uint8_t rootDepth = depthOf(x, x.root());
  ASSERT_FALSE(isRedirected(x, notes));

  // The recording's sound from a server of the test's own, or from none at all.
  std::optional<testing::PrivatePulseServer> pulse;
  QProcessEnvironment e = environment();
  if (GetParam().sound) {
    pulse.emplace("recording-dialogs-on-screen");
    if (!pulse->ready()) GTEST_SKIP() << "no PulseAudio to start a sound server of the test's own";
    e.insert("PULSE_SERVER", QString::fromStdString(pulse->server()));
  } else {
    e.insert("PULSE_SERVER", QString::fromStdString("unix:" + path("run/no-sound-server").string()));
  }
  app.setProcessEnvironment(e);
  app.setProcessChannelMode(QProcess::ForwardedChannels);
  app.start(QStringLiteral(VEXMARA_APP_PATH), {"--pick", GetParam().pick, "--autostart", "--autostop", "2"});
  ASSERT_TRUE(app.waitForStarted(30000));
  const fs::path unsaved = path("data") / "Vexmara" / "Unsaved";
  ASSERT_TRUE(waitUntil([&] { return !testing::packagesIn(unsaved).empty(); }, 180s))
      << "no recording was made";

  // Without sound a notice comes first, and the ready sheet waits for its answer.
  ASSERT_TRUE(waitUntil([&] { return dialog(kReadySheet) || dialog("Vexmara"); }, 60s)) << "no dialog came";
  if (!GetParam().sound) {
    const auto notice = dialog("Vexmara");
    ASSERT_TRUE(notice) << "no notice of the missing sound";
    EXPECT_FALSE(dialog(kReadySheet)) << "the ready sheet is up beside the notice";
    expectOnScreen(*notice, "notice");
    ASSERT_TRUE(run(server.display(), {"xdotool", "key", "Return"}));
  }
  ASSERT_TRUE(waitUntil([&] { return dialog(kReadySheet).has_value(); }, 60s)) << "no ready sheet";
  EXPECT_FALSE(dialog("Vexmara")) << "a notice is up beside the ready sheet";
  expectOnScreen(*dialog(kReadySheet), "ready-sheet");

  // The recording redirected the desktop's windows into pictures of their own while it ran: none
  // stays so, the test's window nor any of the application's at the root's depth.
  EXPECT_FALSE(isRedirected(x, notes)) << "the recorded window is still redirected";
  for (const auto& [title, window] : stacking(x, managed())) {
    if (depthOf(x, window) == rootDepth) {
      EXPECT_FALSE(isRedirected(x, window)) << title;
    }
  }

  // The ready sheet goes with Escape (to the editor); the export sheet comes with Ctrl+E.
  ASSERT_TRUE(run(server.display(), {"xdotool", "key", "Escape"}));
  ASSERT_TRUE(waitUntil([&] { return !dialog(kReadySheet); }, 30s)) << "Escape left the ready sheet up";
  ASSERT_TRUE(run(server.display(), {"xdotool", "key", "ctrl+e"}));
  ASSERT_TRUE(waitUntil([&] { return dialog("Export").has_value(); }, 30s))
      << "Ctrl+E opened no export sheet";
  expectOnScreen(*dialog("Export"), "export-sheet");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, RecordingDialogsOnScreen,
                         ::testing::Values(Setting{false, true}, Setting{false, false}, Setting{true, true},
                                           Setting{true, false}, Setting{false, true, "window:front"},
                                           Setting{false, true, "area:100,100,800,500"}),
                         [](const ::testing::TestParamInfo<Setting>& info) {
                           std::string pick = info.param.pick;
                           pick = pick.substr(0, pick.find(':'));
                           return std::string(info.param.openbox ? "Openbox" : "NoWindowManager") +
                                  (info.param.sound ? "" : "_WithoutSound") + "_" + pick;
                         });

}  // namespace
}  // namespace vx::RecordingDialogsOnScreenTests
