// The agent road end to end: the official MCP client starts the real bridge, which starts the real
// application on the test X server with the test sound server, in temporary XDG folders with the
// client's consent stored beforehand. What the client got is checked here: the frame decoded, the
// export read back with ffprobe, the edit in project.json after the autosave, and the user's
// record settings as they were.

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/Agent/ConsentNames.h"
#include "app/Agent/MCPConsent.h"
#include "app/Model/QSettingsStore.h"
#include "appmodel/RecordSettings.h"
#include "support/MovieProbe.h"
#include "support/PrivateXServer.h"

namespace vx::agent_road_tests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

#if defined(VEXMARA_BRIDGE_PATH) && defined(VEXMARA_SDK_DIR) && defined(VEXMARA_NODE_PATH)

constexpr const char* kClientName = "vexmara-agent-road";

// The processes running `program`: the application the bridge started, found by its own copy.
std::vector<pid_t> processesOf(const fs::path& program) {
  std::vector<pid_t> found;
  std::error_code error;
  for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    const fs::path exe = fs::read_symlink(it->path() / "exe", linkError);
    if (!linkError && exe == program) found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::seconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class AgentRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    const bool ci = std::getenv("CI") != nullptr;
    if (!testing::xvfbProgram() || !std::getenv("VEXMARA_TEST_PULSE")) {
      if (ci) FAIL() << "the agent road needs the test X server and sound server (scripts/with-services)";
      GTEST_SKIP() << "no test X server or sound server (scripts/with-services starts them)";
    }
    if (!fs::exists(fs::path(VEXMARA_SDK_DIR) / "node_modules" / "@modelcontextprotocol" / "sdk")) {
      if (ci) FAIL() << "the MCP SDK is not installed in " VEXMARA_SDK_DIR " (scripts/test.d/mcp-sdk.sh)";
      GTEST_SKIP() << "the MCP SDK is not installed (scripts/test.d/mcp-sdk.sh)";
    }
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(server.ready()) << server.error();
    for (const char* folder : {"bin", "config/Vexmara", "data", "run", "home"})
      fs::create_directories(path(folder));
    ::chmod(path("run").c_str(), 0700);
    // The two programs side by side, as installed: the bridge starts the application beside itself.
    fs::copy_file(VEXMARA_APP_PATH, path("bin/vexmara"));
    fs::copy_file(VEXMARA_BRIDGE_PATH, path("bin/vexmara-mcp"));
    app = fs::canonical(path("bin/vexmara"));
  }
  void TearDown() override { quitApplication(); }

  fs::path path(const std::string& name) const { return fs::path(home.path().toStdString()) / name; }
  fs::path settingsFile() const { return path("config/Vexmara/Vexmara.ini"); }

  void quitApplication() {
    if (app.empty()) return;
    for (pid_t pid : processesOf(app)) ::kill(pid, SIGTERM);
    if (!waitUntil([&] { return processesOf(app).empty(); }, 30s)) {
      for (pid_t pid : processesOf(app)) ::kill(pid, SIGKILL);
    }
  }

  QTemporaryDir home;
  // The application grabs the recorder's global shortcuts and records the screen: on a server of
  // its own it neither takes the keys from tests on the shared one nor records what they draw.
  testing::PrivateXServer server{1280, 720};
  fs::path app;
};

TEST_F(AgentRoad, RecordsStopsReadsEditsRendersAndExportsThroughTheRealPrograms) {
  // The user's own record settings, and the client allowed for the program that starts the bridge.
  RecordSettings user;
  user.capturesMicrophone = false;
  user.capturesSystemAudio = false;
  user.countdown = 4;
  user.microphoneDeviceID = "vsine";
  {
    QSettingsStore store(QString::fromStdString(settingsFile().string()));
    store.setData(RecordSettings::storageKey, *user.toJSON());
    QSettings settings(QString::fromStdString(settingsFile().string()), QSettings::IniFormat);
    const std::string node = fs::canonical(VEXMARA_NODE_PATH).string();
    settings.setValue(MCPConsent::kAllowedKey,
                      QStringList{QString::fromStdString(ConsentNames::entry(kClientName, node))});
    settings.sync();
  }

  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("HOME", QString::fromStdString(path("home").string()));
  e.insert("XDG_CONFIG_HOME", QString::fromStdString(path("config").string()));
  e.insert("XDG_DATA_HOME", QString::fromStdString(path("data").string()));
  e.insert("XDG_RUNTIME_DIR", QString::fromStdString(path("run").string()));
  e.insert("QT_QPA_PLATFORM", "xcb");
  e.insert("DISPLAY", server.display());
  e.remove("VEXMARA_ALLOW_CAPTURE");
  const fs::path report = path("report.json");
  const fs::path exported = path("home/road export.mp4");
  QProcess client;
  client.setProcessEnvironment(e);
  client.setProcessChannelMode(QProcess::ForwardedChannels);
  client.start(VEXMARA_NODE_PATH,
               {QString::fromUtf8(VEXMARA_SDK_DIR "/agent-road.mjs"),
                QString::fromStdString(path("bin/vexmara-mcp").string()),
                QString::fromStdString(report.string()), QString::fromStdString(exported.string())});
  ASSERT_TRUE(client.waitForStarted(30000));
  ASSERT_TRUE(client.waitForFinished(15 * 60 * 1000));
  if (client.exitCode() == 77) GTEST_SKIP() << "the MCP SDK is not installed";
  ASSERT_EQ(client.exitCode(), 0);

  const auto got = nlohmann::json::parse(fileText(report));
  const std::string projectID = got["projectId"];
  EXPECT_EQ(got["openProject"], projectID);

  // The frame, decoded, within the width asked for.
  QImage frame;
  ASSERT_TRUE(frame.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(got["png"])), "PNG"));
  EXPECT_LE(std::max(frame.width(), frame.height()), 320);
  EXPECT_GT(std::min(frame.width(), frame.height()), 0);

  // The export as ffprobe reads it.
  const auto& outcome = got["exported"];
  ASSERT_EQ(outcome["path"], exported.string());
  const auto movie = testing::probeMovie(exported);
  ASSERT_TRUE(movie);
  ASSERT_TRUE(movie->video());
  ASSERT_TRUE(movie->audio()) << "the microphone the agent asked for was not recorded";
  EXPECT_EQ(movie->video()->codec, "h264");
  EXPECT_EQ(movie->audio()->codec, "aac");
  EXPECT_EQ(movie->video()->width, outcome["width"].get<int>());
  EXPECT_EQ(movie->video()->height, outcome["height"].get<int>());
  EXPECT_GT(movie->duration, 1.0);
  EXPECT_LT(movie->duration, 6.0);
  EXPECT_NEAR(movie->duration, outcome["duration"].get<double>(), 0.25);
  EXPECT_EQ(outcome["bytes"].get<std::int64_t>(), static_cast<std::int64_t>(fs::file_size(exported)));

  // The edit, written by the autosave.
  const fs::path package = got["stopped"]["path"].get<std::string>();
  EXPECT_EQ(package.parent_path(), path("home/Videos/Vexmara"));
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto text = fileText(package / "project.json");
        return text.find("\"name\":\"Agent road\"") != std::string::npos;
      },
      60s));

  // The user's settings, once the application has gone.
  quitApplication();
  QSettingsStore store(QString::fromStdString(settingsFile().string()));
  const auto stored = store.data(RecordSettings::storageKey);
  ASSERT_TRUE(stored);
  EXPECT_EQ(RecordSettings::fromJSON(*stored), user);
}

struct ShownWindow {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
};

// xdotool on the X server `display`.
std::string xdotool(const char* display, const std::string& arguments) {
  return testing::runCommand(std::string("DISPLAY='") + display + "' xdotool " + arguments);
}

// The visible windows titled "Vexmara" small enough to be an alert, on `display`.
std::vector<ShownWindow> alertWindows(const char* display) {
  std::vector<ShownWindow> found;
  std::istringstream ids(xdotool(display, "search --onlyvisible --name '^Vexmara$' 2>/dev/null"));
  for (std::string id; ids >> id;) {
    ShownWindow window{id};
    std::istringstream shell(xdotool(display, "getwindowgeometry --shell " + id + " 2>/dev/null"));
    for (std::string line; std::getline(shell, line);) {
      const auto equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string key = line.substr(0, equals);
      const int value = std::atoi(line.c_str() + equals + 1);
      if (key == "X") window.x = value;
      if (key == "Y") window.y = value;
      if (key == "WIDTH") window.width = value;
      if (key == "HEIGHT") window.height = value;
    }
    if (window.width > 0 && window.width < 900 && window.height < 400) found.push_back(window);
  }
  return found;
}

TEST_F(AgentRoad, ANewClientIsAskedReturnRefusesAndAClickOnAllowIsRemembered) {
  if (testing::runCommand("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("HOME", QString::fromStdString(path("home").string()));
  e.insert("XDG_CONFIG_HOME", QString::fromStdString(path("config").string()));
  e.insert("XDG_DATA_HOME", QString::fromStdString(path("data").string()));
  e.insert("XDG_RUNTIME_DIR", QString::fromStdString(path("run").string()));
  e.insert("QT_QPA_PLATFORM", "xcb");
  e.insert("DISPLAY", server.display());
  QProcess client;
  client.setProcessEnvironment(e);
  client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  client.start(VEXMARA_NODE_PATH, {QString::fromUtf8(VEXMARA_SDK_DIR "/consent-alert.mjs"),
                                   QString::fromStdString(path("bin/vexmara-mcp").string())});
  ASSERT_TRUE(client.waitForStarted(30000));
  std::string said;
  const auto hear = [&](const std::string& line) {
    return waitUntil(
               [&] {
                 client.waitForReadyRead(100);
                 said += client.readAllStandardOutput().toStdString();
                 return said.find(line) != std::string::npos || client.state() == QProcess::NotRunning;
               },
               300s) &&
           said.find(line) != std::string::npos;
  };

  std::vector<ShownWindow> shown;
  ASSERT_TRUE(waitUntil([&] { return !(shown = alertWindows(server.display())).empty(); }, 300s)) << "no consent alert";
  xdotool(server.display(), "windowfocus --sync " + shown.front().id + " key Return");
  ASSERT_TRUE(hear("answered: refused")) << said;

  // The second client's alert; "Allow" is the right-hand button at its bottom edge.
  ASSERT_TRUE(waitUntil([&] { return !(shown = alertWindows(server.display())).empty(); }, 300s))
      << "no second consent alert";
  const ShownWindow& alert = shown.front();
  xdotool(server.display(), "mousemove " + std::to_string(alert.x + alert.width - 52) + " " +
                               std::to_string(alert.y + alert.height - 25) + " click 1");
  ASSERT_TRUE(hear("answered: allowed")) << said;
  ASSERT_TRUE(client.waitForFinished(300000));
  EXPECT_EQ(client.exitCode(), 0);
  EXPECT_TRUE(alertWindows(server.display()).empty());

  quitApplication();
  QSettings settings(QString::fromStdString(settingsFile().string()), QSettings::IniFormat);
  const std::string node = fs::canonical(VEXMARA_NODE_PATH).string();
  EXPECT_EQ(settings.value(MCPConsent::kAllowedKey).toStringList(),
            QStringList{QString::fromStdString(ConsentNames::entry("allowed-by-click", node))});
  EXPECT_EQ(settings.value(MCPConsent::kDeniedKey).toStringList(),
            QStringList{QString::fromStdString(ConsentNames::entry("refused-by-return", node))});
}

#endif

}  // namespace vx::agent_road_tests
