// The application as a process on the tests' X server: what a launch maps, one instance, the quit on
// SIGTERM, and our windows left out of recordings.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "app/Shell/CommandLine.h"
#include "capture/ScreenStream.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "platform/display/ScreenGrabber.h"
#include "platform/display/x11/X11Desktop.h"
#include "platform/display/x11/X11ScreenGrabber.h"
#include "platform/display/x11/XcbConnection.h"
#include "support/AppLaunchEnvironment.h"
#include "support/ImageCopy.h"
#include "support/PrivateXServer.h"
#include "support/SmallDisk.h"
#include "support/TestXServer.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kPatience = 60s;

struct MappedWindow {
  xcb_window_t id = 0;
  std::string title;
  RectF frame;
  bool isProtected = false;
};

// The viewable top-level windows of process `pid`, read from the server.
std::vector<MappedWindow> windowsOf(testing::TestXClient& x, qint64 pid) {
  xcb_connection_t* c = x.get();
  const xcb_atom_t pidAtom = x.atom("_NET_WM_PID"), nameAtom = x.atom("_NET_WM_NAME"),
                   markAtom = x.atom("_VEXMARA_PROTECTED");
  std::vector<MappedWindow> result;
  XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, x.root()), nullptr));
  if (!tree) return result;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const xcb_window_t w = children[i];
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    XcbReply<xcb_get_property_reply_t> owner(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!owner || xcb_get_property_value_length(owner.get()) < 4 ||
        *static_cast<const std::uint32_t*>(xcb_get_property_value(owner.get())) !=
            static_cast<std::uint32_t>(pid)) {
      continue;
    }
    XcbReply<xcb_get_property_reply_t> name(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, nameAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
    XcbReply<xcb_get_property_reply_t> mark(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, markAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    MappedWindow found;
    found.id = w;
    if (name) {
      found.title.assign(static_cast<const char*>(xcb_get_property_value(name.get())),
                         static_cast<std::size_t>(xcb_get_property_value_length(name.get())));
    }
    found.isProtected = mark && mark->type != XCB_ATOM_NONE;
    if (geometry) {
      found.frame =
          RectF{double(geometry->x), double(geometry->y), double(geometry->width), double(geometry->height)};
    }
    result.push_back(found);
  }
  return result;
}

bool waitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

class AppProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_XVFB();
    ASSERT_TRUE(server.ready()) << server.error();
    ASSERT_TRUE(home.isValid());
    ::chmod(path("run").c_str(), 0700);
    fs::create_directories(path("run"));
    ::chmod(path("run").c_str(), 0700);
  }
  void TearDown() override {
    for (auto& process : processes) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(10000);
      }
    }
  }

  fs::path path(const std::string& name) const { return fs::path(home.path().toStdString()) / name; }

  QProcessEnvironment environment(bool allowCapture = false) const {
    QProcessEnvironment e = testing::appLaunchEnvironment(server.display(), home.path().toStdString());
    if (allowCapture) e.insert("VEXMARA_ALLOW_CAPTURE", "1");
    return e;
  }

  QProcess& launch(const QStringList& arguments, bool allowCapture = false) {
    return launchWith(QStringLiteral(VEXMARA_APP_PATH), arguments, environment(allowCapture));
  }
  QProcess& launchWith(const QString& program, const QStringList& arguments, const QProcessEnvironment& e) {
    processes.push_back(std::make_unique<QProcess>());
    QProcess& process = *processes.back();
    process.setProcessEnvironment(e);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted(30000));
    return process;
  }

  fs::path makePackage(const std::string& name) {
    const fs::path url = path("Videos") / "Vexmara" / (name + ".recproj");
    const ProjectPackage package{url};
    EXPECT_TRUE(package.createDirectories());
    DemoProject project;
    project.id = UUID::random();
    project.name = name;
    project.timeline = Timeline("recording.mov", 10);
    project.assetDurations = {{"recording.mov", 10}};
    EXPECT_TRUE(package.save(project));
    return url;
  }

  std::optional<MappedWindow> window(QProcess& process, const std::string& title) {
    for (const MappedWindow& w : windowsOf(x, process.processId())) {
      if (w.title == title) return w;
    }
    return std::nullopt;
  }
  bool waitForWindow(QProcess& process, const std::string& title) {
    return waitFor([&] { return window(process, title).has_value(); });
  }

  // A server of the tests' own: what they look for on it is only what they and the application draw.
  testing::PrivateXServer server{1920, 1080};
  testing::TestXClient x{server.display()};
  QTemporaryDir home;
  std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(AppProcess, ANormalLaunchMapsTheBarAndNoMainWindowAndSigtermEndsIt) {
  QProcess& app = launch({});
  ASSERT_TRUE(waitForWindow(app, "Vexmara Recorder"));
  const MappedWindow bar = *window(app, "Vexmara Recorder");
  EXPECT_TRUE(bar.isProtected);
  // Centred, 28 above the bottom of the 1920 × 1080 screen.
  EXPECT_NEAR(bar.frame.x + bar.frame.width / 2, 960, 1);
  EXPECT_EQ(bar.frame.y + bar.frame.height, 1080 - 28);
  // The first main window was made but never mapped.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(window(app, "Vexmara"));
  // The launch loaded none of the modules nor the large libraries they hold: a job loads them. The
  // sound server's comes for the microphone's probe before the bar, the keyring's for the stored
  // key once the bar is drawn, the drawings' with the bar's first symbols.
  std::ifstream maps("/proc/" + std::to_string(app.processId()) + "/maps");
  const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(mapped.empty());
  std::istringstream lines(mapped);
  for (std::string line; std::getline(lines, line);) {
    if (line.find('/') == std::string::npos) continue;
    const std::string file = fs::path(line.substr(line.find('/'))).filename().string();
    if (!file.starts_with("vexmara-") || !file.ends_with(".so")) continue;
    EXPECT_TRUE(file == "vexmara-pulse.so" || file == "vexmara-secrets.so" || file == "vexmara-svg.so")
        << file << " is loaded at launch";
  }
  for (const char* library : {"libavcodec", "libavformat", "libopencv", "libtesseract", "libdlib",
                              "libpocketsphinx", "libespeak-ng", "libheif", "libcurl", "libQt6Network",
                              "libcrypto", "libinput", "libarchive", "libwebrtc_audio_processing",
                              "libpangocairo", "libcairo", "libfftw3f", "librubberband", "libpipewire"}) {
    EXPECT_EQ(mapped.find(library), std::string::npos) << library << " is loaded at launch";
  }
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(30000));
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0);
}

TEST_F(AppProcess, OpenShowsTheMainWindowAndSigtermWritesThePlaceBeforeEnding) {
  const fs::path package = makePackage("Launch demo");
  const fs::path editorState = ProjectPackage{package}.editorStateURL();
  fs::remove(editorState);
  QProcess& app = launch({"--open", QString::fromStdString(package.string())});
  ASSERT_TRUE(waitForWindow(app, "Vexmara"));
  EXPECT_TRUE(window(app, "Vexmara")->isProtected);
  EXPECT_FALSE(window(app, "Vexmara Recorder"));
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(30000));
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0);
  // The quit flushed: the playhead went into the package.
  EXPECT_TRUE(fs::exists(editorState));
  EXPECT_TRUE(fs::exists(ProjectPackage{package}.projectFileURL()));
}

TEST_F(AppProcess, ASecondLaunchHandsItsOpenToTheFirstAndEnds) {
  QProcess& first = launch({});
  ASSERT_TRUE(waitForWindow(first, "Vexmara Recorder"));
  const fs::path package = makePackage("Handed over");
  QProcess& second = launch({"--open", QString::fromStdString(package.string())});
  ASSERT_TRUE(second.waitForFinished(60000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  ASSERT_TRUE(waitForWindow(first, "Vexmara"));
  EXPECT_EQ(first.state(), QProcess::Running);
}

// A package that does not open, handed over by a later launch, leaves the running one as it was:
// its bar up, no main window brought out, and the alert on its own.
TEST_F(AppProcess, AHandedOverPackageThatDoesNotOpenLeavesTheBarAlone) {
  QProcess& first = launch({});
  ASSERT_TRUE(waitForWindow(first, "Vexmara Recorder"));
  const fs::path broken = makePackage("Broken");
  std::ofstream(ProjectPackage{broken}.projectFileURL(), std::ios::trunc) << "{not json";
  QProcess& second = launch({"--open", QString::fromStdString(broken.string())});
  ASSERT_TRUE(second.waitForFinished(60000));
  EXPECT_EQ(second.exitCode(), 0);
  // The alert is a window of its own, titled as the application is.
  ASSERT_TRUE(waitFor([&] {
    for (const MappedWindow& w : windowsOf(x, first.processId()))
      if (w.title != "Vexmara Recorder") return true;
    return false;
  }));
  EXPECT_TRUE(window(first, "Vexmara Recorder"));
  for (const MappedWindow& w : windowsOf(x, first.processId()))
    EXPECT_LT(w.frame.width * w.frame.height, 800.0 * 400) << "a main window came out: " << w.title;
}

// A running recorder takes no pick from another launch: the later launch says why and fails, and
// the running one stays as it was, its bar up.
TEST_F(AppProcess, ASecondLaunchWithAPickIsRefusedOnStandardError) {
  QProcess& first = launch({});
  ASSERT_TRUE(waitForWindow(first, "Vexmara Recorder"));
  QProcess second;
  second.setProcessEnvironment(environment());
  second.start(QStringLiteral(VEXMARA_APP_PATH),
               {"--pick", "window:front", "--autostart", "--autostop", "10"});
  ASSERT_TRUE(second.waitForFinished(60000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_EQ(second.readAllStandardError().toStdString(),
            "vexmara: " + std::string(CommandLines::kPickRefused) + "\n");
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_TRUE(window(first, "Vexmara Recorder"));
}

// The menu entry's "New Recording": a running Vexmara showing only its main window brings up the bar.
TEST_F(AppProcess, ASecondLaunchWithNewRecordingShowsTheBar) {
  const fs::path package = makePackage("Editing");
  QProcess& first = launch({QString::fromStdString(package.string())});
  ASSERT_TRUE(waitForWindow(first, "Vexmara"));
  EXPECT_FALSE(window(first, "Vexmara Recorder"));
  QProcess& second = launch({"--new-recording"});
  ASSERT_TRUE(second.waitForFinished(60000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(waitForWindow(first, "Vexmara Recorder"));
}

// The menu entry's "Stop Recording" (`vexmara --stop`) where no Vexmara runs: the launch says there is
// nothing to stop and starts none. (A running recording stopped so is GNOME's Auto Polish test.)
TEST_F(AppProcess, AStopLaunchWithNoVexmaraRunningSaysSoAndStartsNone) {
  QProcess& alone = launch({"--stop"});
  ASSERT_TRUE(alone.waitForFinished(60000));
  EXPECT_EQ(alone.exitCode(), 1) << "a --stop with no Vexmara running started one";
  EXPECT_FALSE(fs::exists(path("data") / "Vexmara" / "Unsaved"));
}

// A package whose project.json is a FIFO, handed over by a later launch, is refused without the
// project saver waiting on it: a good package opened next still opens, and SIGTERM ends the
// program. Were the FIFO waited on, the test opens its other end before giving up.
TEST_F(AppProcess, AHandedOverPackageWithAFIFOForItsDocumentLeavesTheNextOpenWorking) {
  QProcess& first = launch({});
  ASSERT_TRUE(waitForWindow(first, "Vexmara Recorder"));
  const fs::path piped = makePackage("Piped");
  const fs::path document = ProjectPackage{piped}.projectFileURL();
  fs::remove(document);
  ASSERT_EQ(::mkfifo(document.c_str(), 0600), 0);
  const auto release = [&] {
    const int writer = ::open(document.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  };
  QProcess& second = launch({"--open", QString::fromStdString(piped.string())});
  ASSERT_TRUE(second.waitForFinished(60000));
  const fs::path good = makePackage("Good");
  const fs::path goodEditorState = ProjectPackage{good}.editorStateURL();
  fs::remove(goodEditorState);
  QProcess& third = launch({"--open", QString::fromStdString(good.string())});
  ASSERT_TRUE(third.waitForFinished(60000));
  const bool opened = waitForWindow(first, "Vexmara");
  if (!opened) release();
  EXPECT_TRUE(opened) << "the good package never opened";
  ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
  const bool ended = first.waitForFinished(30000);
  if (!ended) release();
  EXPECT_TRUE(ended) << "SIGTERM did not end the program";
  // The quit flushed the good project, which had opened.
  EXPECT_TRUE(fs::exists(goodEditorState));
}

// A tray host as a desktop's notification area is one: the owner of _NET_SYSTEM_TRAY_S0, which
// announces itself to the root window and embeds each icon that asks to dock.
class TrayHost {
 public:
  explicit TrayHost(const char* display) : connection_(xcb_connect(display, nullptr)) {
    xcb_connection_t* c = connection_;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    root_ = screen->root;
    owner_ = xcb_generate_id(c);
    const std::uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner_, root_, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
    selection_ = atom("_NET_SYSTEM_TRAY_S0");
    opcode_ = atom("_NET_SYSTEM_TRAY_OPCODE");
    const std::uint32_t horizontal = 0;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, owner_, atom("_NET_SYSTEM_TRAY_ORIENTATION"),
                        XCB_ATOM_CARDINAL, 32, 1, &horizontal);
    xcb_set_selection_owner(c, owner_, selection_, XCB_CURRENT_TIME);
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = root_;
    manager.type = atom("MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection_;
    manager.data.data32[2] = owner_;
    xcb_send_event(c, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
    xcb_flush(c);
  }
  ~TrayHost() {
    xcb_destroy_window(connection_, owner_);
    if (container_) xcb_destroy_window(connection_, container_);
    xcb_disconnect(connection_);
  }

  // The icon window of the first dock request, embedded and shown at (x, y); 0 when none came.
  xcb_window_t embedFirstIcon(std::int16_t x, std::int16_t y) {
    xcb_window_t icon = 0;
    waitFor([&] {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
          const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
          // SYSTEM_TRAY_REQUEST_DOCK is opcode 0.
          if (message->type == opcode_ && message->data.data32[1] == 0) icon = message->data.data32[2];
        }
        std::free(event);
      }
      return icon != 0;
    });
    if (!icon) return 0;
    xcb_connection_t* c = connection_;
    container_ = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, container_, root_, x, y, 22, 22, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_reparent_window(c, icon, container_, 0, 0);
    const std::uint32_t size[] = {22, 22};
    xcb_configure_window(c, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_map_window(c, icon);
    xcb_map_window(c, container_);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return icon;
  }

 private:
  xcb_atom_t atom(const char* name) {
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0, owner_ = 0, container_ = 0;
  xcb_atom_t selection_ = XCB_ATOM_NONE, opcode_ = XCB_ATOM_NONE;
};

TEST_F(AppProcess, TheTrayIconDocksInATrayHostAndItsMenuQuits) {
  TrayHost tray(server.display());
  QProcess& app = launch({});
  ASSERT_TRUE(waitForWindow(app, "Vexmara Recorder"));
  const xcb_window_t icon = tray.embedFirstIcon(1800, 10);
  ASSERT_NE(icon, 0u) << "no dock request reached the tray host";
  const auto before = windowsOf(x, app.processId()).size();
  // Once Qt has seen the icon mapped, a right click opens its menu.
  std::this_thread::sleep_for(300ms);
  x.movePointer(1811, 21);
  x.button(3, true);
  x.button(3, false);
  ASSERT_TRUE(waitFor([&] { return windowsOf(x, app.processId()).size() > before; })) << "no menu opened";
  // "Quit Vexmara" is the last item; idle with nothing open, the quit asks nothing.
  x.key(x.keycodeOf(0xff52 /* Up */), true);
  x.key(x.keycodeOf(0xff52), false);
  x.key(x.keycodeOf(0xff0d /* Return */), true);
  x.key(x.keycodeOf(0xff0d), false);
  ASSERT_TRUE(app.waitForFinished(30000));
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0);
}

TEST_F(AppProcess, LaunchesAtTheSameMomentEndWithOneInstance) {
  QProcess& first = launch({});
  QProcess& second = launch({});
  ASSERT_TRUE(waitFor([&] {
    return window(first, "Vexmara Recorder").has_value() || window(second, "Vexmara Recorder").has_value();
  }));
  QProcess& running = window(first, "Vexmara Recorder") ? first : second;
  QProcess& handed = &running == &first ? second : first;
  ASSERT_TRUE(handed.waitForFinished(60000));
  EXPECT_EQ(handed.exitCode(), 0);
  EXPECT_EQ(running.state(), QProcess::Running);
}

// An X authority file of one entry: `cookie` for any display of this machine.
void writeCookie(const fs::path& file, const std::string& cookie) {
  std::string bytes;
  const auto field = [&](std::string_view value) {
    bytes.push_back(static_cast<char>(value.size() >> 8));
    bytes.push_back(static_cast<char>(value.size() & 0xff));
    bytes.append(value);
  };
  // FamilyWild, no address and no display number: it matches every display.
  bytes.append("\xff\xff", 2);
  field("");
  field("");
  field("MIT-MAGIC-COOKIE-1");
  field(cookie);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  ::chmod(file.c_str(), 0600);
}

// The running processes whose program is `program`.
std::vector<pid_t> processesRunning(const fs::path& program) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ignored;
    const fs::path exe = fs::read_symlink(entry.path() / "exe", ignored);
    if (!ignored && exe == program) found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

// The session's display ($DISPLAY) is a server that refuses the application, so screen recording is
// denied and onboarding is due; Qt shows the windows on the tests' own server ("-display"). For the
// relaunch, the server later takes the application's cookie: the new instance shows there.
class AppProcessOnboarding : public AppProcess {
 protected:
  void SetUp() override {
    AppProcess::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    writeCookie(path("session.auth"), std::string(16, '\x5a'));
    session = std::make_unique<testing::PrivateXServer>(
        1280, 800, std::vector<std::string>{"-auth", path("session.auth").string()});
    ASSERT_TRUE(session->ready()) << session->error();
    // The application's own authority file holds another cookie until the test hands it the right one.
    writeCookie(path("app.auth"), std::string(16, '\x01'));
  }
  void TearDown() override {
    for (const pid_t pid : relaunched) {
      ::kill(pid, SIGTERM);
      for (int i = 0; i < 600 && ::kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(50ms);
    }
    AppProcess::TearDown();
  }
  QProcessEnvironment onboardingEnvironment() const {
    QProcessEnvironment e = environment();
    e.insert("DISPLAY", session->display());
    e.insert("XAUTHORITY", QString::fromStdString(path("app.auth").string()));
    return e;
  }
  QStringList onTestServer() const { return {"-display", server.display()}; }

  std::unique_ptr<testing::PrivateXServer> session;
  std::vector<pid_t> relaunched;
};

TEST_F(AppProcessOnboarding, ALaunchWithOnboardingDueShowsTheMainWindowWithItsSheetAndTheBar) {
  QProcess& app = launchWith(QStringLiteral(VEXMARA_APP_PATH), onTestServer(), onboardingEnvironment());
  ASSERT_TRUE(waitForWindow(app, "Welcome to Vexmara"));
  EXPECT_TRUE(waitForWindow(app, "Vexmara")) << "the main window stays for the sheet";
  EXPECT_TRUE(waitForWindow(app, "Vexmara Recorder")) << "and the bar is shown as well";
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(30000));
  EXPECT_EQ(app.exitCode(), 0);
}

TEST_F(AppProcessOnboarding, ARelaunchFromAPathWithSpacesAndQuotesEndsWithOneInstance) {
  const fs::path folder = path("it's a \"quoted\" $(touch pwned) folder");
  fs::create_directories(folder);
  const fs::path launcher = folder / "vexmara copy";
  fs::copy_file(VEXMARA_APP_PATH, launcher);
  fs::permissions(launcher, fs::perms::owner_all);
  // The launcher becomes the image beside it: the running program is the image, started again
  // through the launcher of the odd name.
  const fs::path program = testing::copyImageWithModules(VEXMARA_APP_IMAGE_PATH, folder);
  fs::permissions(program, fs::perms::owner_all);

  QProcess& app =
      launchWith(QString::fromStdString(launcher.string()), onTestServer(), onboardingEnvironment());
  ASSERT_TRUE(waitForWindow(app, "Welcome to Vexmara"));
  const MappedWindow sheet = *window(app, "Welcome to Vexmara");
  // The sheet takes the keyboard with its first button, the screen-recording row's "Open Settings":
  // the note and "Relaunch" come, and the sheet grows. A key pressed before the server gives the
  // sheet the keyboard (late on a busy machine) would go nowhere.
  ASSERT_TRUE(waitFor([&] { return x.hasInputFocus(sheet.id); })) << "the sheet never took the keyboard";
  x.key(x.keycodeOf(0x20 /* space */), true);
  x.key(x.keycodeOf(0x20), false);
  x.sync();
  ASSERT_TRUE(waitFor([&] {
    const auto now = window(app, "Welcome to Vexmara");
    return now && now->frame.height > sheet.frame.height;
  })) << "the relaunch note did not come"
       << (app.state() == QProcess::NotRunning ? ": the application ended" : "");
  // On a busy machine the sheet may still be growing or moving: the click waits until its frame
  // holds still.
  MappedWindow grown = *window(app, "Welcome to Vexmara");
  ASSERT_TRUE(waitFor([&] {
    std::this_thread::sleep_for(250ms);
    const auto now = window(app, "Welcome to Vexmara");
    if (!now) return false;
    const bool still = now->frame == grown.frame;
    grown = *now;
    return still;
  })) << "the sheet did not settle";
  // "Relaunch" is the footer's last button, at the sheet's bottom right inside its 32-point margin.
  x.movePointer(static_cast<std::int16_t>(grown.frame.x + grown.frame.width - 32 - 20),
                static_cast<std::int16_t>(grown.frame.y + grown.frame.height - 32 - 14));
  x.button(1, true);
  x.button(1, false);
  x.sync();
  ASSERT_TRUE(app.waitForFinished(30000)) << "the relaunch did not quit";
  EXPECT_EQ(app.exitCode(), 0);
  // Within the 0.6 s the relaunch waits after the old process has gone: the session's display now
  // takes the application.
  fs::copy_file(path("session.auth"), path("app.auth"), fs::copy_options::overwrite_existing);
  ASSERT_TRUE(waitFor([&] { return !processesRunning(program).empty(); })) << "nothing was started again";
  // The new instance is the copy, once, and it stays (no second instance hands over to it).
  std::this_thread::sleep_for(2s);
  const std::vector<pid_t> running = processesRunning(program);
  relaunched = running;
  ASSERT_EQ(running.size(), 1u);
  EXPECT_NE(running.front(), static_cast<pid_t>(app.processId()));
  EXPECT_FALSE(fs::exists(folder / "pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
  // It shows its bar on the session's display.
  ::setenv("XAUTHORITY", path("session.auth").c_str(), 1);
  testing::TestXClient sessionClient{session->display()};
  ::unsetenv("XAUTHORITY");
  EXPECT_TRUE(waitFor([&] {
    for (const MappedWindow& w : windowsOf(sessionClient, running.front())) {
      if (w.title == "Vexmara Recorder") return true;
    }
    return false;
  }));
}

// Whether some row of `window` shows a run of `colour` (red, green, blue): the preview painted a
// frame of a movie of that colour.
bool showsColour(testing::TestXClient& x, xcb_window_t window, const std::array<int, 3>& colour) {
  xcb_connection_t* c = x.get();
  XcbReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!geometry) return false;
  const int width = geometry->width, height = geometry->height;
  for (int row = 1; row < 16; ++row) {
    const auto y = static_cast<std::int16_t>(height * row / 16);
    XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, y, static_cast<std::uint16_t>(width), 1, ~0u),
        nullptr));
    if (!image) return false;
    const std::uint8_t* pixels = xcb_get_image_data(image.get());
    const int count = std::min(width, xcb_get_image_data_length(image.get()) / 4);
    int run = 0;
    for (int i = 0; i < count; ++i) {
      // 32 bits a pixel on a 24-bit visual: blue, green, red, unused.
      const std::uint8_t* p = pixels + 4 * i;
      const bool near = std::abs(p[2] - colour[0]) <= 14 && std::abs(p[1] - colour[1]) <= 14 &&
                        std::abs(p[0] - colour[2]) <= 14;
      run = near ? run + 1 : 0;
      if (run >= 16) return true;
    }
  }
  return false;
}

// A home folder on a disk with no room left, the driver's shader cache in it: the project opens,
// its preview compiles its programs and draws the recording, and the application goes on. (Mesa maps
// its cache's index, and writing into a mapping of a file a full disk cannot grow ended the process
// with SIGBUS at the first compile.)
TEST_F(AppProcess, AProjectOpensAndDrawsWithItsHomeOnAFullDisk) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk for the home folder needs root";
  const fs::path package = makePackage("Full disk");
  const std::array<int, 3> colour = {40, 200, 40};
  const std::string movie = ProjectPackage{package}.assetURL("recording.mov").string();
  ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i color=c=0x28c828:s=640x360:r=30 -t 10 "
                         "-c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p '" +
                         movie + "'")
                            .c_str()),
            0);
  const fs::path disk = path("full-home");
  const testing::SmallDisk fullDisk(disk, 8);
  if (!fullDisk.mounted()) GTEST_SKIP() << "no tmpfs could be mounted";
  fs::create_directories(disk / "run");
  ::chmod((disk / "run").c_str(), 0700);
  fullDisk.fill();
  QProcessEnvironment e = testing::appLaunchEnvironment(server.display(), disk);
  // The driver's cache where a person's home would hold it.
  e.insert("XDG_CACHE_HOME", QString::fromStdString((disk / ".cache").string()));
  e.remove("MESA_SHADER_CACHE_DISABLE");
  e.remove("MESA_SHADER_CACHE_DIR");
  QProcess& app =
      launchWith(QStringLiteral(VEXMARA_APP_PATH), {"--open", QString::fromStdString(package.string())}, e);
  ASSERT_TRUE(waitFor([&] {
    if (app.waitForFinished(1)) return true;
    const auto main = window(app, "Vexmara");
    return main && showsColour(x, main->id, colour);
  })) << "the preview drew no frame of the recording";
  ASSERT_EQ(app.state(), QProcess::Running)
      << (app.exitStatus() == QProcess::CrashExit ? "the application crashed" : "the application ended");
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(30000));
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
}

class AppProcessCapture : public AppProcess {
 protected:
  void check(bool allowCapture) {
    auto desktop = openX11Desktop(std::string(server.display()));
    ASSERT_TRUE(desktop);
    const auto displays = (*desktop)->displays();
    ASSERT_TRUE(displays && !displays->empty());
    const auto filter =
        ScreenStream::makeFilter(**desktop, CaptureTarget::display(displays->front().id), true);
    ASSERT_TRUE(filter);
    auto grabber = makeX11ScreenGrabber(std::string(server.display()));
    // Opened before any window is drawn, so that covered windows keep what was drawn into them.
    auto recording = grabber->open({.target = filter->content, .width = 480, .height = 270});
    auto plain =
        grabber->open({.target = GrabTarget::area(displays->front().frame), .width = 480, .height = 270});
    ASSERT_TRUE(recording && plain);

    const std::uint32_t white = 0xffffff;
    const xcb_window_t below = x.createWindow({.netTitle = "Below", .width = 1920, .height = 1080});
    const xcb_gcontext_t gc = xcb_generate_id(x.get());
    xcb_create_gc(x.get(), gc, below, XCB_GC_FOREGROUND, &white);
    const xcb_rectangle_t all{0, 0, 1920, 1080};
    xcb_poly_fill_rectangle(x.get(), below, gc, 1, &all);
    xcb_free_gc(x.get(), gc);
    x.sync();

    const fs::path package = makePackage("Protected");
    QProcess& app = launch({"--open", QString::fromStdString(package.string())}, allowCapture);
    ASSERT_TRUE(waitForWindow(app, "Vexmara"));
    const MappedWindow main = *window(app, "Vexmara");
    EXPECT_EQ(main.isProtected, !allowCapture);
    const int cx = static_cast<int>((main.frame.x + main.frame.width / 2) / 4);
    const int cy = static_cast<int>((main.frame.y + main.frame.height / 2) / 4);
    const auto centre = [&](FrameGrabber& g, std::optional<std::array<std::uint8_t, 4>>& last) {
      auto frame = g.grab();
      if (frame && frame->status == FrameStatus::complete) {
        const std::uint8_t* p =
            frame->image->bytes.data() + static_cast<std::size_t>(cy) * frame->image->bytesPerRow + cx * 4;
        last = std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]};
      }
      return last;
    };
    const auto isWhite = [](const std::optional<std::array<std::uint8_t, 4>>& p) {
      return p && (*p)[0] > 240 && (*p)[1] > 240 && (*p)[2] > 240;
    };
    std::optional<std::array<std::uint8_t, 4>> plainPixel, recordedPixel;
    // The window is on screen and painted in its dark canvas.
    ASSERT_TRUE(waitFor([&] { return centre(**plain, plainPixel) && !isWhite(plainPixel); }));
    if (allowCapture) {
      EXPECT_TRUE(waitFor([&] { return centre(**recording, recordedPixel) && !isWhite(recordedPixel); }));
    } else {
      centre(**recording, recordedPixel);
      EXPECT_TRUE(isWhite(recordedPixel)) << "the main window's pixels reached the recording";
    }
    x.destroyWindow(below);
  }
};

TEST_F(AppProcessCapture, ADisplayRecordingLeavesOutTheMainWindow) { check(false); }
TEST_F(AppProcessCapture, ADisplayRecordingKeepsTheMainWindowWhenCaptureIsAllowed) { check(true); }

}  // namespace
}  // namespace vx
