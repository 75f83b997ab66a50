// The dialogs that follow a real recording as the screen shows them, on an X server of the test's
// own with no window manager and under openbox: the application records the display or an area
// (its own windows left out through the server's window pictures) or a window (through its own
// picture), and each dialog then up, the notice of a fault, the ready sheet, the export sheet and
// an agent's consent alert, must be on the screen as the window itself draws it, never a black hole
// where it should be; and nothing the recording redirected stays redirected, also when the
// recording failed because its window went away.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/composite.h>
#include <xcb/damage.h>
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

#include "mcp/BridgeRequest.h"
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

// The root's child that holds `window`: a window manager's frame around it, or itself.
xcb_window_t topLevelOf(testing::TestXClient& x, xcb_window_t window) {
  for (;;) {
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), window), nullptr));
    if (!tree || tree->parent == x.root() || tree->parent == XCB_NONE) return window;
    window = tree->parent;
  }
}

// Whether the keyboard's focus is in `window`, or in the frame a window manager holds it in.
bool hasKeyboard(testing::TestXClient& x, xcb_window_t window) {
  XcbReply<xcb_get_input_focus_reply_t> focus(
      xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
  if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) return false;
  return topLevelOf(x, focus->focus) == topLevelOf(x, window);
}

std::uint8_t depthOf(testing::TestXClient& x, xcb_window_t window) {
  XcbReply<xcb_get_geometry_reply_t> g(
      xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), window), nullptr));
  return g ? g->depth : 0;
}

// Sends `x` a request and waits for its answer: every event the server made before is in then.
void sync(testing::TestXClient& x) {
  XcbReply<xcb_get_input_focus_reply_t> synced(
      xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
}

// What `window` draws itself, whatever the screen shows: the picture the server keeps of it where
// it is redirected, else one kept for this look only (the window redirected, asked to repaint all of
// itself, its drawing waited for, and let go again). Read from a window drawn straight onto the
// screen, its pixels would be the screen's.
QImage ownPicture(testing::TestXClient& x, xcb_window_t window, QSize size) {
  const QRect whole(QPoint(0, 0), size);
  if (isRedirected(x, window)) return testing::grabOf(x, window, whole);
  xcb_connection_t* c = x.get();
  XcbReply<xcb_damage_query_version_reply_t> damages(
      xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
  if (!damages) return {};
  const std::uint8_t damageNotify =
      xcb_get_extension_data(c, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
  xcb_composite_redirect_window(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  const xcb_damage_damage_t damage = xcb_generate_id(c);
  xcb_damage_create(c, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
  sync(x);
  while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
  }
  xcb_damage_subtract(c, damage, XCB_NONE, XCB_NONE);
  // The window's background is none: the server paints nothing, the application all of it.
  xcb_clear_area(c, 1, window, 0, 0, 0, 0);
  sync(x);
  // Its drawing, and until it has drawn nothing more for a little while.
  auto last = std::chrono::steady_clock::now();
  bool drawn = false;
  const auto deadline = last + 30s;
  while (std::chrono::steady_clock::now() < deadline &&
         (!drawn || std::chrono::steady_clock::now() - last < 300ms)) {
    bool notified = false;
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
      notified = notified || (event->response_type & 0x7f) == damageNotify;
    }
    if (notified) {
      drawn = true;
      last = std::chrono::steady_clock::now();
      xcb_damage_subtract(c, damage, XCB_NONE, XCB_NONE);
      xcb_flush(c);
    }
    std::this_thread::sleep_for(20ms);
  }
  const QImage own = drawn ? testing::grabOf(x, window, whole) : QImage();
  xcb_damage_destroy(c, damage);
  xcb_composite_unredirect_window(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  sync(x);
  return own;
}

// A connection to the application's agent socket as the bridge makes one, asking for the sources
// in the name of a client the person has not allowed yet: the application asks the person first.
class AgentAsking {
 public:
  AgentAsking(const fs::path& socket, const std::string& client)
      : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    const auto line = BridgeRequest{1, client, "list_sources", *JSONValue::parse("{}")}.line();
    sent_ =
        line && ::send(fd_, line->data(), line->size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line->size());
  }
  ~AgentAsking() { ::close(fd_); }
  AgentAsking(const AgentAsking&) = delete;
  AgentAsking& operator=(const AgentAsking&) = delete;
  bool sent() const { return sent_; }

 private:
  int fd_;
  bool sent_ = false;
};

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

  // The dialog `window` is on the screen as it draws itself: not black, with its texts, and the
  // screen's pixels over it those of its own picture. The screen's picture is written to
  // VEXMARA_SHOTS_DIR when that is set.
  void expectOnScreen(xcb_window_t window, const std::string& name) {
    SCOPED_TRACE(name);
    // Until it has drawn and the screen holds still for it (a sheet slides or fades in), and shows
    // what the dialog holds: on a busy machine a sheet's first paint can come well after it is
    // mapped, while a window the screen leaves black stays so for the whole wait. What the window
    // reads back is only the screen again where the server keeps no picture of it; the picture the
    // window draws for itself is taken once the wait is over, since taking it shows it on the
    // screen.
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
      const std::string pick = picked.substr(0, picked.find(':'));
      const std::string file = "on-screen-" + name + (managed() ? "-openbox" : "-bare") +
                               (GetParam().sound ? "" : "-without-sound") + "-" + pick + ".png";
      screen.save(QString::fromStdString((fs::path(folder) / file).string()));
    }
    EXPECT_TRUE(settled) << "the screen did not come to show the dialog";
    EXPECT_LT(likeness.black, 0.2) << "the screen shows black where the dialog is";
    EXPECT_GT(light, 50) << "no text on the screen where the dialog is";
    const QImage own = ownPicture(x, window, frame->size());
    ASSERT_FALSE(own.isNull()) << "the dialog drew nothing when asked to repaint";
    const Likeness drawn = compare(screen, own);
    EXPECT_LT(drawn.unlike, 0.02) << "the screen shows other pixels than the dialog draws";
    EXPECT_LT(compare(own, screen).black, 0.2) << "the dialog draws itself black";
  }

  // Starts the application with `arguments`, its sound from a server of the test's own or from
  // none at all, as the setting says.
  void launch(const QStringList& arguments) {
    QProcessEnvironment e = environment();
    if (GetParam().sound) {
      sound.emplace("recording-dialogs-on-screen");
      if (!sound->ready()) GTEST_SKIP() << "no PulseAudio to start a sound server of the test's own";
      e.insert("PULSE_SERVER", QString::fromStdString(sound->server()));
    } else {
      e.insert("PULSE_SERVER", QString::fromStdString("unix:" + path("run/no-sound-server").string()));
    }
    if (const qsizetype at = arguments.indexOf("--pick"); at >= 0 && at + 1 < arguments.size())
      picked = arguments[at + 1].toStdString();
    app.setProcessEnvironment(e);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(VEXMARA_APP_PATH), arguments);
    ASSERT_TRUE(app.waitForStarted(30000));
  }

  // Neither the recorded window (when it is still there) nor any of the application's at the root's
  // depth keeps a picture of its own, as the recording had them (windows of another depth always
  // do); where a window manager runs, the frames it holds them in.
  void expectNothingRedirected(std::optional<xcb_window_t> recorded) {
    const std::uint8_t rootDepth = depthOf(x, x.root());
    const auto redirected = [&](xcb_window_t window) {
      const xcb_window_t topLevel = topLevelOf(x, window);
      return depthOf(x, topLevel) == rootDepth && (isRedirected(x, window) || isRedirected(x, topLevel));
    };
    if (recorded) {
      EXPECT_FALSE(redirected(*recorded)) << "the recorded window is still redirected";
    }
    for (const auto& [title, window] : stacking(x, managed())) EXPECT_FALSE(redirected(window)) << title;
  }

  testing::PrivateXServer server{1280, 720};
  testing::TestXClient x{server.display()};
  QTemporaryDir home;
  QProcess windowManager;
  std::optional<testing::PrivatePulseServer> sound;
  QProcess app;
  // What the application was launched to record, which names the screen's pictures.
  std::string picked;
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
  ASSERT_FALSE(isRedirected(x, notes));

  launch({"--pick", GetParam().pick, "--autostart", "--autostop", "2"});
  if (IsSkipped() || HasFatalFailure()) return;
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
    // Return answers the notice once it has the keyboard: under openbox on a busy machine the
    // focus can come after the notice is on the screen, and a key pressed before goes elsewhere.
    ASSERT_TRUE(waitUntil([&] { return hasKeyboard(x, *notice); }, 30s)) << "the notice never took the keyboard";
    ASSERT_TRUE(run(server.display(), {"xdotool", "key", "Return"}));
  }
  ASSERT_TRUE(waitUntil([&] { return dialog(kReadySheet).has_value(); }, 60s)) << "no ready sheet";
  EXPECT_FALSE(dialog("Vexmara")) << "a notice is up beside the ready sheet";
  expectOnScreen(*dialog(kReadySheet), "ready-sheet");

  // The recording redirected the desktop's windows into pictures of their own while it ran.
  expectNothingRedirected(notes);

  // The ready sheet goes with Escape (to the editor); the export sheet comes with Ctrl+E.
  ASSERT_TRUE(run(server.display(), {"xdotool", "key", "Escape"}));
  ASSERT_TRUE(waitUntil([&] { return !dialog(kReadySheet); }, 30s)) << "Escape left the ready sheet up";
  ASSERT_TRUE(run(server.display(), {"xdotool", "key", "ctrl+e"}));
  ASSERT_TRUE(waitUntil([&] { return dialog("Export").has_value(); }, 30s))
      << "Ctrl+E opened no export sheet";
  expectOnScreen(*dialog("Export"), "export-sheet");

  // An agent the person has not allowed yet asks for the sources: the consent alert comes up.
  ASSERT_TRUE(run(server.display(), {"xdotool", "key", "Escape"}));
  ASSERT_TRUE(waitUntil([&] { return !dialog("Export"); }, 30s)) << "Escape left the export sheet up";
  // The main window bears the same title: the alert is the window of that title that comes.
  const std::optional<xcb_window_t> before = dialog("Vexmara");
  std::optional<AgentAsking> agent;
  ASSERT_TRUE(waitUntil(
      [&] {
        agent.emplace(path("data") / "Vexmara" / "mcp.sock", "on-screen-test");
        return agent->sent();
      },
      30s))
      << "the application's agent socket took no request";
  std::optional<xcb_window_t> alert;
  ASSERT_TRUE(waitUntil(
      [&] {
        alert = dialog("Vexmara");
        return alert && alert != before;
      },
      30s))
      << "no consent alert came";
  expectOnScreen(*alert, "consent-alert");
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

// Faults of a recording as they are told: a window recording failing as its window goes away,
// and the sound server going while the display is recorded (told while the recording holds every
// window of the desktop redirected). Each notice is on the screen, and nothing the recording
// redirected stays so.
class RecordingFaultsOnScreen : public RecordingDialogsOnScreen {
 protected:
  // Waits for the countdown to come and go: the recording runs then.
  bool throughCountdown() {
    const auto countdown = [&] {
      return testing::find(stacking(x, managed()), "Vexmara Countdown").has_value();
    };
    return waitUntil(countdown, 60s) && waitUntil([&] { return !countdown(); }, 60s);
  }
};

TEST_P(RecordingFaultsOnScreen, AWindowGoneWhileRecordedIsToldOnTheScreenAndNothingStaysRedirected) {
  const xcb_window_t notes = x.createWindow(
      {.netTitle = "Notes", .wmClass = "Notes", .x = 60, .y = 60, .width = 500, .height = 300});
  if (!managed()) {
    x.setRootWindows("_NET_CLIENT_LIST_STACKING", {notes});
    x.setRootWindows("_NET_ACTIVE_WINDOW", {notes});
  }
  launch({"--pick", "window:front", "--autostart"});
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(throughCountdown()) << "no recording ran";
  ASSERT_TRUE(waitUntil([&] { return isRedirected(x, notes); }, 30s)) << "the window is not being recorded";
  std::this_thread::sleep_for(1s);
  x.destroyWindow(notes);
  ASSERT_TRUE(waitUntil([&] { return dialog("Vexmara").has_value(); }, 60s)) << "no notice of the fault";
  expectOnScreen(*dialog("Vexmara"), "window-gone-notice");
  expectNothingRedirected(std::nullopt);
}

TEST_P(RecordingFaultsOnScreen, TheSoundServerGoneWhileTheDisplayIsRecordedIsToldOnTheScreen) {
  const xcb_window_t notes = x.createWindow(
      {.netTitle = "Notes", .wmClass = "Notes", .x = 60, .y = 60, .width = 500, .height = 300});
  launch({"--pick", "display", "--autostart", "--autostop", "8"});
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(throughCountdown()) << "no recording ran";
  // Our windows are left out through the pictures the server keeps of every window meanwhile (of
  // the window manager's frames, where one runs).
  const auto recorded = [&] { return isRedirected(x, topLevelOf(x, notes)); };
  ASSERT_TRUE(waitUntil(recorded, 30s)) << "the display is not being recorded";
  std::this_thread::sleep_for(1s);
  sound->kill();
  ASSERT_TRUE(waitUntil([&] { return dialog("Vexmara").has_value(); }, 60s)) << "no notice while recording";
  ASSERT_TRUE(recorded()) << "the recording ended with the sound server";
  expectOnScreen(*dialog("Vexmara"), "sound-lost-notice");
  // The recording goes on to its end; then the ready sheet.
  ASSERT_TRUE(run(server.display(), {"xdotool", "key", "Return"}));
  ASSERT_TRUE(waitUntil([&] { return dialog(kReadySheet).has_value(); }, 180s)) << "no ready sheet";
  expectOnScreen(*dialog(kReadySheet), "ready-sheet-after-sound-lost");
  expectNothingRedirected(notes);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, RecordingFaultsOnScreen,
                         ::testing::Values(Setting{false, true}, Setting{true, true}),
                         [](const ::testing::TestParamInfo<Setting>& info) {
                           return std::string(info.param.openbox ? "Openbox" : "NoWindowManager");
                         });

}  // namespace
}  // namespace vx::RecordingDialogsOnScreenTests
