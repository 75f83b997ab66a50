// The application as a process on an X server of the test's own, started with launch picks: it
// picks the window in front, records it after its countdown, stops by itself, and opens the
// recording as an unsaved project.

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "support/PrivateXServer.h"
#include "support/TestXServer.h"

namespace vx::RecorderProcessTests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool waitUntil(const std::function<bool()>& done, std::chrono::seconds patience = 90s) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// The project packages in `folder`.
std::vector<fs::path> packagesIn(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    if (entry.path().extension() == ".recproj" && fs::exists(entry.path() / "project.json")) found.push_back(entry.path());
  }
  return found;
}

class RecorderProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_XVFB();
    ASSERT_TRUE(server.ready()) << server.error();
    ASSERT_TRUE(home.isValid());
    fs::create_directories(path("run"));
    ::chmod(path("run").c_str(), 0700);
  }
  void TearDown() override {
    if (app.state() != QProcess::NotRunning) {
      app.kill();
      app.waitForFinished(10000);
    }
  }

  fs::path path(const std::string& name) const { return fs::path(home.path().toStdString()) / name; }

  void launch(const QStringList& arguments) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("DISPLAY", server.display());
    e.insert("QT_QPA_PLATFORM", "xcb");
    e.insert("HOME", home.path());
    e.insert("XDG_CONFIG_HOME", QString::fromStdString(path("config").string()));
    e.insert("XDG_DATA_HOME", QString::fromStdString(path("data").string()));
    e.insert("XDG_RUNTIME_DIR", QString::fromStdString(path("run").string()));
    e.remove("VEXMARA_ALLOW_CAPTURE");
    app.setProcessEnvironment(e);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(VEXMARA_APP_PATH), arguments);
    ASSERT_TRUE(app.waitForStarted(30000));
  }

  testing::PrivateXServer server{1280, 720};
  testing::TestXClient x{server.display()};
  QTemporaryDir home;
  QProcess app;
};

TEST_F(RecorderProcess, WindowFrontWithAutostartAndAutostopRecordsTheWindowAndStops) {
  // A window in front, as a window manager would list it (none runs on this server).
  const xcb_window_t window =
      x.createWindow({.netTitle = "Recorded notes", .wmClass = "Notes", .x = 100, .y = 80, .width = 640, .height = 360});
  x.setRootWindows("_NET_CLIENT_LIST_STACKING", {window});
  x.setRootWindows("_NET_ACTIVE_WINDOW", {window});

  launch({"--pick", "window:front", "--autostart", "--autostop", "2"});
  const fs::path unsaved = path("data") / "Vexmara" / "Unsaved";
  // 0.8 s, the countdown of 3 s, 2 s of recording, then the project is built.
  ASSERT_TRUE(waitUntil([&] { return !packagesIn(unsaved).empty(); }))
      << "no project was made from the launch's recording";
  EXPECT_EQ(app.state(), QProcess::Running);
  const auto packages = packagesIn(unsaved);
  ASSERT_EQ(packages.size(), 1u);
  // The window's own pixels were recorded, about two seconds of them.
  const auto project = ProjectPackage{packages.front()}.load();
  ASSERT_TRUE(project) << project.error().message();
  EXPECT_EQ(project->sourceSize, (Size2{640, 360}));
  EXPECT_NEAR(project->timeline.duration(), 2, 1);
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60000));
}

}  // namespace
}  // namespace vx::RecorderProcessTests
