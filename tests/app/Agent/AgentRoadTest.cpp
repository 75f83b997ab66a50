// The agent road end to end: the official MCP client starts the real bridge, which starts the real
// application on the test X server with the test sound server, in temporary XDG folders with the
// client's consent stored beforehand. What the client got is checked here: the frame decoded, the
// export read back with ffprobe, the edit in project.json after the autosave, and the user's
// record settings as they were.

#include <signal.h>
#include <sys/stat.h>
#include <algorithm>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "app/Agent/ConsentNames.h"
#include "app/Agent/MCPConsent.h"
#include "app/Model/QSettingsStore.h"
#include "appmodel/FingerprintKey.h"
#include "appmodel/RecordSettings.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "platform/media/PixelBuffer.h"
#include "platform/secrets/SecretStore.h"
#include "platform/vision/TextRecognizer.h"
#include "support/GeneratedMovies.h"
#include "support/ImageCopy.h"
#include "support/KeyringTurn.h"
#include "support/MovieProbe.h"
#include "support/PrivatePulseServer.h"
#include "support/PrivateXServer.h"
#include "support/WaitUntil.h"

namespace vx::agent_road_tests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::waitUntil;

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
    testing::copyImageWithModules(VEXMARA_APP_IMAGE_PATH, path("bin"));
    fs::copy_file(VEXMARA_BRIDGE_PATH, path("bin/vexmara-mcp"));
    // The launcher becomes the application's image beside it, which the process then runs.
    app = fs::canonical(path("bin/vexmara-app"));
  }
  void TearDown() override { quitApplication(); }

  fs::path path(const std::string& name) const { return fs::path(home.path().toStdString()) / name; }
  // The client's environment: the application's folders in the test's home, on the test's X server.
  QProcessEnvironment clientEnvironment() const {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("HOME", QString::fromStdString(path("home").string()));
    e.insert("XDG_CONFIG_HOME", QString::fromStdString(path("config").string()));
    e.insert("XDG_DATA_HOME", QString::fromStdString(path("data").string()));
    e.insert("XDG_RUNTIME_DIR", QString::fromStdString(path("run").string()));
    e.insert("QT_QPA_PLATFORM", "xcb");
    e.insert("DISPLAY", server.display());
    e.remove("VEXMARA_ALLOW_CAPTURE");
    for (const auto& [name, value] : extraEnvironment) e.insert(name, value);
    return e;
  }
  fs::path settingsFile() const { return path("config/Vexmara/Vexmara.ini"); }
  // The client allowed beforehand for the program that starts the bridge.
  void allowTheClient() const {
    QSettings settings(QString::fromStdString(settingsFile().string()), QSettings::IniFormat);
    const std::string node = fs::canonical(VEXMARA_NODE_PATH).string();
    settings.setValue(MCPConsent::kAllowedKey,
                      QStringList{QString::fromStdString(ConsentNames::entry(kClientName, node))});
    settings.sync();
  }

  // Starts the SDK client `script` (tests/bridge/sdk) with the bridge's path and `arguments`.
  void startClient(QProcess& client, const char* script, const QStringList& arguments = {},
                   QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) const {
    client.setProcessEnvironment(clientEnvironment());
    client.setProcessChannelMode(channels);
    client.start(VEXMARA_NODE_PATH,
                 QStringList{QString::fromUtf8(VEXMARA_SDK_DIR "/") + QString::fromUtf8(script),
                             QString::fromStdString(path("bin/vexmara-mcp").string())} +
                     arguments);
  }

  // Starts the SDK client `script` with `report` (the file it writes what it saw into) and
  // `arguments`, waits up to `patience` for its end, and reads the report. Nothing when the test
  // cannot go on: the SDK is not installed (skipped), or the client failed or wrote no report
  // (failed, with what it wrote). Tests that talk to a running client start it with startClient()
  // and end it here with finishClient().
  std::optional<nlohmann::json> runClient(const char* script, const fs::path& report,
                                          const QStringList& arguments = {},
                                          std::chrono::minutes patience = 10min) {
    QProcess client;
    startClient(client, script, QStringList{QString::fromStdString(report.string())} + arguments);
    return finishClient(client, script, report, patience);
  }

  // Waits for `client` to end and reads its `report` (none: the client writes none; the answer is
  // then an empty object).
  std::optional<nlohmann::json> finishClient(QProcess& client, const char* script, const fs::path& report,
                                             std::chrono::minutes patience = 10min) {
    if (!client.waitForStarted(30000)) {
      ADD_FAILURE() << script << " did not start";
      return std::nullopt;
    }
    if (!client.waitForFinished(static_cast<int>(std::chrono::milliseconds(patience).count()))) {
      client.kill();
      client.waitForFinished(30000);
      ADD_FAILURE() << script << " did not end within " << patience.count() << " min";
      return std::nullopt;
    }
    if (skippedForTheSDK(client)) return std::nullopt;
    const std::string written = report.empty() ? std::string("{}") : fileText(report);
    auto got = nlohmann::json::parse(written, nullptr, false);
    if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0 || got.is_discarded()) {
      ADD_FAILURE() << script << " ended with " << client.exitCode() << "; its report: " << written;
      return std::nullopt;
    }
    return got;
  }

  // Waits until the running `client` has printed `line`, keeping what it printed in `said`; false
  // when it ended first.
  bool waitForLine(QProcess& client, const std::string& line, std::string& said) {
    waitUntil(
        [&] {
          client.waitForReadyRead(100);
          said += client.readAllStandardOutput().toStdString();
          return said.find(line) != std::string::npos || client.state() == QProcess::NotRunning;
        },
        300s);
    return said.find(line) != std::string::npos;
  }

  // Whether `client` has ended for want of the SDK; the test is then skipped.
  bool skippedForTheSDK(QProcess& client) {
    if (client.state() != QProcess::NotRunning || client.exitCode() != 77) return false;
    [] { GTEST_SKIP() << "the MCP SDK is not installed"; }();
    return true;
  }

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
  // Set for the client, and so for the bridge and the application it starts.
  std::vector<std::pair<QString, QString>> extraEnvironment;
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
  }
  allowTheClient();
  // The installation's fingerprint key is in the test keyring already, as where Vexmara scanned
  // before: an application that stores it first waits for the person to answer its notice about
  // the keyring, which no client does, and its scan would wait minutes on that.
  if (testing::KeyringTurn::available()) {
    const std::unique_ptr<SecretStore> keyring = makeLibsecretStore();
    ASSERT_TRUE(FingerprintKey::installationKey(keyring.get(), path("config/Vexmara")));
  }

  const fs::path exported = path("home/road export.mp4");
  const auto reported =
      runClient("agent-road.mjs", path("report.json"), {QString::fromStdString(exported.string())}, 15min);
  if (!reported) return;
  const nlohmann::json& got = *reported;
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

// A recording the person made and has open, not kept yet: the listing leaves it out, as it leaves out
// every unsaved package, and an export under another container's name is refused before anything is
// written.
TEST_F(AgentRoad, LeavesTheOpenUnsavedRecordingUnlistedAndRefusesAnExportNamedForAnotherContainer) {
  allowTheClient();
  const fs::path package = path("data/Vexmara/Unsaved/Recording 1.recproj");
  DemoProject recording;
  recording.id = UUID::random();
  recording.name = "Recording 1";
  recording.timeline = Timeline("recording.mov", 3);
  recording.assetDurations = {{"recording.mov", 3}};
  ASSERT_TRUE(ProjectPackage{package}.createDirectories());
  ASSERT_TRUE(
      testing::makeCountingMovie(package / "recording.mov", {.width = 320, .height = 180, .seconds = 3}));
  ASSERT_TRUE(ProjectPackage{package}.save(recording));

  // The application opens the recording as the person's, before any agent is about.
  QProcess application;
  application.setProcessEnvironment(clientEnvironment());
  application.setProcessChannelMode(QProcess::ForwardedChannels);
  application.start(QString::fromStdString(path("bin/vexmara").string()),
                    {"--open", QString::fromStdString(package.string())});
  ASSERT_TRUE(application.waitForStarted(30000));
  ASSERT_TRUE(waitUntil([&] { return fs::exists(path("data/Vexmara/mcp.sock")); }, 300s))
      << "no agent socket";

  const fs::path gif = path("home/exports/unsaved.gif");
  const auto reported =
      runClient("agent-unsaved.mjs", path("unsaved.json"), {QString::fromStdString(gif.string())});
  if (!reported) return;
  const nlohmann::json& got = *reported;

  const std::string id = recording.id.uuidString();
  EXPECT_EQ(got["openProject"], id);
  // An unsaved recording is not listed: only kept projects are, though the open one's id still opens.
  EXPECT_TRUE(got["projects"].empty()) << got.dump();

  EXPECT_TRUE(got["refused"]["isError"].get<bool>());
  EXPECT_EQ(got["refused"]["text"],
            "invalid_arguments: output_path ends in .gif, but the export's container is mov. End the path in "
            ".mov, or export with container gif.");
  EXPECT_FALSE(fs::exists(gif.parent_path()));
  quitApplication();
  application.waitForFinished(30000);
}

// The application quits while an agent's call runs (the person quit it, the session ended): that
// call hears why, and the agent's next call finds a Vexmara again, the one its bridge starts anew
// while the old one may still be letting go of its one-instance lock.
TEST_F(AgentRoad, TheNextCallAfterTheApplicationQuitMidCallReachesANewOne) {
  allowTheClient();
  const fs::path report = path("relaunch.json");
  QProcess client;
  startClient(client, "agent-relaunch.mjs", {QString::fromStdString(report.string())},
              QProcess::ForwardedErrorChannel);
  std::string said;
  const bool heard = waitForLine(client, "calling", said);
  if (skippedForTheSDK(client)) return;
  ASSERT_TRUE(heard) << said;
  const std::vector<pid_t> first = processesOf(app);
  ASSERT_EQ(first.size(), 1u);
  ::kill(first.front(), SIGTERM);
  const auto reported = finishClient(client, "agent-relaunch.mjs", report, 5min);
  if (!reported) return;
  const nlohmann::json& got = *reported;
  EXPECT_TRUE(got["interrupted"]["isError"].get<bool>()) << got.dump();
  ASSERT_FALSE(got["after"]["isError"].get<bool>()) << got.dump();
  EXPECT_EQ(got["after"]["content"]["recorder"], "idle");
  // The old one may still be ending after it let go of its lock (under the sanitizers an exit takes
  // seconds); it ends, and one Vexmara is left.
  const pid_t old = first.front();
  EXPECT_TRUE(waitUntil(
      [&] {
        const std::vector<pid_t> now = processesOf(app);
        return std::ranges::find(now, old) == now.end();
      },
      30s))
      << "the application that was asked to quit is still running";
  const std::vector<pid_t> second = processesOf(app);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second.front(), first.front());
}

// An agent's recording started while the editor is up (the bar put away for it) brings the
// recorder bar back: without it the person beside the agent would neither see that the screen is
// being recorded nor have its stop at hand.
TEST_F(AgentRoad, ARecordingStartedWhileTheEditorIsUpBringsTheRecorderBarBack) {
  if (testing::runCommand("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  allowTheClient();
  const auto reported = runClient("agent-recording-bar.mjs", path("bar.json"));
  if (!reported) return;
  const nlohmann::json& got = *reported;
  EXPECT_FALSE(got["afterFirstTake"].get<bool>()) << "the editor no longer puts the bar away: " << got.dump();
  EXPECT_TRUE(got["whileRecording"].get<bool>()) << got.dump();
}

// An agent cancels a long record_for: the take ends there and is kept, rather than going on for
// its whole length with every later project call of the agent's (its own stop among them) waiting
// behind it.
TEST_F(AgentRoad, ACancelledTakeEndsThereAndIsKept) {
  allowTheClient();
  const auto reported = runClient("agent-cancel.mjs", path("cancel.json"));
  if (!reported) return;
  const nlohmann::json& got = *reported;
  EXPECT_TRUE(got["cancelled"].get<std::string>().starts_with("cancelled")) << got.dump();
  // The take had already ended when the stop came.
  EXPECT_TRUE(got["stop"]["isError"].get<bool>()) << got.dump();
  EXPECT_EQ(got["stop"]["content"]["code"], "not_recording") << got.dump();
  EXPECT_EQ(got["recorder"], "idle");
  ASSERT_EQ(got["listed"].size(), 1u) << got.dump();
  EXPECT_TRUE(fs::exists(got["listed"][0]["path"].get<std::string>())) << got.dump();
}

// A second agent looks at its work while the first one's take records and its export runs, each
// look answered in a moment and before the long call ends; calls that are wrong are told so at once
// and in words that say what to send, a patch of a million empty zooms among them, while the first
// agent's status answers beside it.
TEST_F(AgentRoad, ReadsAndFramesAnswerDuringATakeAndAnExportAndAmissCallsAreRefusedAtOnce) {
  allowTheClient();
  const auto reported = runClient("agent-while-busy.mjs", path("busy.json"), {}, 15min);
  if (!reported) return;
  const nlohmann::json& got = *reported;
  // The times really taken, for whoever reads the log.
  for (const char* during : {"duringTake", "duringExport"}) {
    std::cout << during << ":";
    for (const auto& read : got[during]) std::cout << " " << read["name"] << " " << read["seconds"] << " s";
    std::cout << "\n";
  }
  std::cout << "hostile patch answered in " << got["hostile"]["seconds"] << " s, of which our programs used "
            << got["hostile"]["processorSeconds"] << " processor seconds; status beside it in "
            << got["statusBesideHostile"] << " s\n";

  EXPECT_FALSE(got["take"]["isError"].get<bool>()) << got.dump();
  EXPECT_FALSE(got["exported"]["isError"].get<bool>()) << got.dump();
  for (const char* during : {"duringTake", "duringExport"}) {
    ASSERT_EQ(got[during].size(), 4u) << during;
    for (const auto& read : got[during]) {
      EXPECT_FALSE(read["isError"].get<bool>()) << during << " " << read.dump();
      // Each answered while the long call still ran; the moment it took is a second here, bounded
      // generously for a busy machine whose CPU renders the export.
      EXPECT_TRUE(read["beforeItEnded"].get<bool>()) << during << " " << read.dump();
      EXPECT_LT(read["seconds"].get<double>(), 5.0) << during << " " << read.dump();
    }
  }

  EXPECT_GT(got["hostileBytes"].get<int>(), 2'000'000);
  EXPECT_TRUE(got["hostile"]["isError"].get<bool>());
  EXPECT_EQ(got["hostile"]["text"],
            "invalid_patch: zoomEvents holds 1000000 items, more than the 10000 a project can hold.");
  // Refused before anything of it is merged: the programs read the patch and count its items
  // (about a processor second under the sanitizers), however long a busy machine takes to give them
  // that second.
  EXPECT_LT(got["hostile"]["processorSeconds"].get<double>(), 5.0) << got["hostile"].dump();
  EXPECT_LT(got["statusBesideHostile"].get<double>(), 5.0);

  const std::map<std::string, std::string> refusals = {
      {"proResInMP4",
       "invalid_arguments: ProRes can go in a MOV container only, not MP4. Export with container mov, or "
       "with "
       "codec h264 or hevc for an MP4."},
      {"wrongKind", "invalid_patch: cursor must be an object, not a number."},
      {"assetPath",
       "invalid_patch: cameraAsset must be the name of a file in the project's assets folder, not a path."},
  };
  for (const auto& [name, text] : refusals) {
    EXPECT_TRUE(got[name]["isError"].get<bool>()) << name;
    EXPECT_EQ(got[name]["text"], text) << name;
    EXPECT_LT(got[name]["seconds"].get<double>(), 5.0) << name;
  }
  EXPECT_NE(got["after"].value("cameraAsset", ""), "../../etc/shadow");

  const std::string keys =
      got["uiKeys"]["description"].get<std::string>() + got["uiKeys"]["keys"].get<std::string>();
  EXPECT_NE(keys.find("\"ctrl+1\""), std::string::npos) << keys;
  EXPECT_EQ(keys.find("cmd"), std::string::npos) << keys;
}

// A second agent reads project X, its document and a frame, while Y is open and while two more
// takes record: the editor keeps what it showed (a read opens nothing), and each take answers with
// the project it made, the one the library lists and the editor then shows. Forty renames sent at
// once without waiting are applied in the order sent. A blank name, a padded one, a trim far outside
// the video and an export given its width alone are answered as the editor would answer them.
TEST_F(AgentRoad, ReadsLeaveTheEditorAloneTakesAnswerWithThemselvesAndChangesKeepTheirOrder) {
  allowTheClient();
  const auto reported = runClient("agent-order-and-reads.mjs", path("order.json"), {}, 15min);
  if (!reported) return;
  const nlohmann::json& got = *reported;
  const std::string x = got["x"], y = got["y"];
  ASSERT_NE(x, y);

  // Reads of X leave Y in the editor.
  EXPECT_EQ(got["openBeforeReads"], y) << got.dump();
  EXPECT_FALSE(got["firstRead"]["isError"].get<bool>()) << got.dump();
  EXPECT_EQ(got["openAfterReads"], y) << "a read opened the project it read";

  ASSERT_EQ(got["takes"].size(), 2u);
  std::cout << "reads of X during the takes: " << got["takes"][0]["reads"].size() << " and "
            << got["takes"][1]["reads"].size() << "\n";
  std::vector<std::string> made = {x, y};
  for (const auto& take : got["takes"]) {
    const std::string id = take["answer"]["project_id"];
    EXPECT_EQ(std::ranges::find(made, id), made.end())
        << "a take answered with an earlier project: " << take.dump();
    made.push_back(id);
    EXPECT_GE(take["answer"]["duration"].get<double>(), 2.5) << take.dump();
    EXPECT_EQ(take["openAfter"], id) << take.dump();
    ASSERT_FALSE(take["listed"].is_null()) << "the take is not in the library: " << take.dump();
    EXPECT_EQ(take["listed"]["name"], take["answer"]["name"]);
    EXPECT_EQ(take["listed"]["path"], take["answer"]["path"]);
    EXPECT_FALSE(take["reads"].empty()) << take.dump();
    for (const auto& read : take["reads"]) EXPECT_FALSE(read["isError"].get<bool>()) << read.dump();
  }

  // Each rename answered with its own name, in the order sent, the last one kept.
  ASSERT_EQ(got["renames"].size(), 40u);
  for (std::size_t i = 0; i < 40; ++i) {
    EXPECT_FALSE(got["renames"][i]["isError"].get<bool>()) << got["renames"][i].dump();
    EXPECT_EQ(got["renames"][i]["name"], "n" + std::to_string(i));
  }
  EXPECT_EQ(got["nameAfterRenames"], "n39");

  EXPECT_TRUE(got["blankName"]["isError"].get<bool>()) << got["blankName"].dump();
  EXPECT_EQ(got["blankName"]["text"],
            "invalid_patch: name must hold more than spaces. Give the project a name.");
  EXPECT_EQ(got["nameAfterBlank"], "n39");
  ASSERT_FALSE(got["paddedName"]["isError"].get<bool>()) << got["paddedName"].dump();
  EXPECT_EQ(got["paddedName"]["content"]["project"]["name"], "Spaced out");

  const std::string trim = got["farTrim"]["text"];
  EXPECT_TRUE(got["farTrim"]["isError"].get<bool>());
  EXPECT_TRUE(trim.starts_with("invalid_arguments: The video is ")) << trim;
  EXPECT_TRUE(trim.ends_with(" s long; start -5.0 is before its start and end 1000000000.0 is past its end."))
      << trim;

  // The width alone keeps the picture's shape: the take's 16:9 at 320 wide.
  const auto& widthOnly = got["widthOnly"];
  ASSERT_FALSE(widthOnly["isError"].get<bool>()) << widthOnly.dump();
  EXPECT_EQ(widthOnly["content"]["width"], 320);
  EXPECT_EQ(widthOnly["content"]["height"], 180);
  const auto movie = testing::probeMovie(widthOnly["content"]["path"].get<std::string>());
  ASSERT_TRUE(movie && movie->video());
  EXPECT_EQ(movie->video()->width, 320);
  EXPECT_EQ(movie->video()->height, 180);

  // The names as written by the autosave.
  const fs::path package = got["takes"][1]["answer"]["path"].get<std::string>();
  EXPECT_TRUE(waitUntil(
      [&] { return fileText(package / "project.json").find("\"name\":\"Spaced out\"") != std::string::npos; },
      60s));
}

// The bridge at its limits: one under an address-space limit of 1 GiB answers each of 200 calls at
// once (an error for those it had no room to start) and stays up, and one beside a vexmara that
// ends as it starts (its display does not answer) answers at once with the cause.
TEST_F(AgentRoad, ABridgeOutOfRoomAnswersEveryCallAndALaunchThatEndsAtOnceSaysWhy) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit in a limited address space";
#endif
  if (!fs::exists("/usr/bin/prlimit")) GTEST_SKIP() << "prlimit is not installed";
  allowTheClient();
  // The real programs beside a display that does not answer: Qt names the cause four lines before
  // its advice.
  fs::create_directories(path("failing"));
  fs::copy_file(VEXMARA_BRIDGE_PATH, path("failing/vexmara-mcp"));
  fs::copy_file(VEXMARA_APP_PATH, path("failing/vexmara"));
  testing::copyImageWithModules(VEXMARA_APP_IMAGE_PATH, path("failing"));
  const std::string missingDisplay = ":64999";
  const auto reported = runClient(
      "agent-bridge-limits.mjs", path("limits.json"),
      {QString::fromStdString(path("failing/vexmara-mcp").string()), QString::fromStdString(missingDisplay)},
      15min);
  if (!reported) return;
  const nlohmann::json& got = *reported;
  ASSERT_EQ(got["calls"].size(), 200u);
  int refused = 0;
  for (const auto& call : got["calls"]) {
    EXPECT_FALSE(call.contains("unanswered")) << call.dump();
    if (call.value("isError", false)) ++refused;
  }
  std::cout << refused << " of 200 calls refused under the address-space limit\n";
  EXPECT_FALSE(got["take"]["isError"].get<bool>());
  EXPECT_FALSE(got["afterwards"]["isError"].get<bool>());

  EXPECT_TRUE(got["failing"]["isError"].get<bool>());
  EXPECT_EQ(got["failing"]["text"],
            "app_unreachable: Vexmara ended as it started: it could not connect to the display " +
                missingDisplay +
                ". Start the agent from your desktop session, or set DISPLAY to a running display.");
  // Well inside the 20 s the bridge gives an application that is still starting.
  EXPECT_LT(got["failing"]["seconds"].get<double>(), 10.0);
}

// An agent cancels its long export while its own edit waits behind it: the edit says what it waits
// for, with progress that rises every second, rather than hang without a word, and the export
// stops as the person's Cancel stops it, with no file left and the project as it was, so the edit
// runs then and not once a movie nobody wants is written.
TEST_F(AgentRoad, ACancelledExportStopsWithNoFileAndTheEditBehindItSaysWhatItWaitsFor) {
  allowTheClient();
  const fs::path output = path("home/cancelled/export.mp4");
  const auto reported = runClient("agent-export-cancel.mjs", path("export-cancel.json"),
                                  {QString::fromStdString(output.string())}, 15min);
  if (!reported) return;
  nlohmann::json got = *reported;
  ASSERT_TRUE(got["exportWasRunning"].get<bool>())
      << "the export ended before the edit waited: " << got.dump();
  EXPECT_TRUE(got["exported"].contains("cancelled")) << got.dump();
  const nlohmann::json& heard = got["editHeard"];
  ASSERT_GE(heard.size(), 2u) << got.dump();
  const std::string ends[] = {"; 1 s so far.", "; 2 s so far."};
  for (std::size_t i = 0; i < std::size(ends); ++i) {
    const std::string message = heard[i]["message"].get<std::string>();
    EXPECT_TRUE(message.starts_with("Waiting for export to finish first (Exporting ")) << got.dump();
    EXPECT_TRUE(message.ends_with(ends[i])) << got.dump();
  }
  // An agent's client is owed a rising value for the token with every report, waiting or not.
  for (std::size_t i = 1; i < heard.size(); ++i)
    EXPECT_GT(heard[i]["progress"].get<double>(), heard[i - 1]["progress"].get<double>()) << got.dump();
  EXPECT_FALSE(got["edited"]["isError"].get<bool>()) << got.dump();
  // Looked at as soon as the edit had run, so once the export had let go of its turn.
  EXPECT_FALSE(got["outputExists"].get<bool>()) << got.dump();
  EXPECT_TRUE(got["folder"].empty()) << got.dump();
  EXPECT_FALSE(fs::exists(output));
  std::cout << "the edit answered " << got["editAnsweredAfter"] << " s after the cancel\n";
  // The project as it was, but for the edit.
  nlohmann::json& before = got["before"];
  nlohmann::json& after = got["after"];
  EXPECT_EQ(after["name"], "Edited after the export");
  for (nlohmann::json* view : {&before, &after}) {
    view->erase("name");
    view->erase("modifiedAt");
  }
  EXPECT_EQ(before, after);
}

// The folder of an agent's export renamed, and a link to a folder outside the home put in its
// place, while the export runs: the movie still goes to the folder that was checked, now under
// its new name, the answer says so, and nothing reaches the folder outside.
TEST_F(AgentRoad, AnExportFolderSwappedForALinkMidExportKeepsTheMovieInTheCheckedFolder) {
  allowTheClient();
  const fs::path output = path("home/race/r.mp4");
  const fs::path moved = path("home/race.real");
  const fs::path outside = path("outside");
  fs::create_directories(output.parent_path());
  fs::create_directories(outside);
  const auto reported =
      runClient("agent-export-race.mjs", path("export-race.json"),
                {QString::fromStdString(output.string()), QString::fromStdString(moved.string()),
                 QString::fromStdString(outside.string())},
                15min);
  if (!reported) return;
  const nlohmann::json& got = *reported;
  ASSERT_TRUE(got["swapped"].get<bool>() && got["claimedBeforeTheSwap"].get<bool>()) << got.dump();
  ASSERT_FALSE(got["exported"]["isError"].get<bool>()) << got.dump();
  const fs::path placed = moved / "r.mp4";
  EXPECT_EQ(got["exported"]["content"]["path"], fs::canonical(placed).string()) << got.dump();
  EXPECT_EQ(got["moved"], nlohmann::json::array({"r.mp4"})) << got.dump();
  EXPECT_EQ(got["elsewhere"], nlohmann::json::array()) << got.dump();
  EXPECT_TRUE(fs::is_empty(outside));
  const auto movie = testing::probeMovie(placed);
  ASSERT_TRUE(movie && movie->video()) << "the placed movie does not read";
}

struct ShownWindow {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
};

// xdotool on the X server `display`.
std::string xdotool(const char* display, const std::string& arguments) {
  return testing::runCommand(std::string("DISPLAY='") + display + "' xdotool " + arguments);
}

// The visible windows whose title matches `title` (an xdotool pattern) on `display`, with where they are.
std::vector<ShownWindow> windowsTitled(const char* display, const std::string& title) {
  std::vector<ShownWindow> found;
  std::istringstream ids(xdotool(display, "search --onlyvisible --name '" + title + "' 2>/dev/null"));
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
    found.push_back(window);
  }
  return found;
}

// The visible windows titled "Vexmara" small enough to be an alert, on `display`.
std::vector<ShownWindow> alertWindows(const char* display) {
  std::vector<ShownWindow> found = windowsTitled(display, "^Vexmara$");
  std::erase_if(found, [](const ShownWindow& window) {
    return !(window.width > 0 && window.width < 900 && window.height < 400);
  });
  return found;
}

TEST_F(AgentRoad, ANewClientIsAskedReturnRefusesAndAClickOnAllowIsRemembered) {
  if (testing::runCommand("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  QProcess client;
  startClient(client, "consent-alert.mjs", {}, QProcess::ForwardedErrorChannel);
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
  ASSERT_TRUE(waitUntil([&] { return !(shown = alertWindows(server.display())).empty(); }, 300s))
      << "no consent alert";
  xdotool(server.display(), "windowfocus --sync " + shown.front().id + " key Return");
  ASSERT_TRUE(hear("answered: refused")) << said;

  // The second client's alert; "Allow" is the right-hand button at its bottom edge.
  ASSERT_TRUE(waitUntil([&] { return !(shown = alertWindows(server.display())).empty(); }, 300s))
      << "no second consent alert";
  const ShownWindow& alert = shown.front();
  xdotool(server.display(), "mousemove " + std::to_string(alert.x + alert.width - 52) + " " +
                                std::to_string(alert.y + alert.height - 25) + " click 1");
  ASSERT_TRUE(hear("answered: allowed")) << said;
  if (!finishClient(client, "consent-alert.mjs", {}, 5min)) return;
  EXPECT_TRUE(alertWindows(server.display()).empty());

  quitApplication();
  QSettings settings(QString::fromStdString(settingsFile().string()), QSettings::IniFormat);
  const std::string node = fs::canonical(VEXMARA_NODE_PATH).string();
  EXPECT_EQ(settings.value(MCPConsent::kAllowedKey).toStringList(),
            QStringList{QString::fromStdString(ConsentNames::entry("allowed-by-click", node))});
  EXPECT_EQ(settings.value(MCPConsent::kDeniedKey).toStringList(),
            QStringList{QString::fromStdString(ConsentNames::entry("refused-by-return", node))});
}

// The largest visible window titled "Vexmara" on `display`: the main window.
std::optional<ShownWindow> mainWindow(const char* display) {
  std::optional<ShownWindow> largest;
  for (const ShownWindow& window : windowsTitled(display, "^Vexmara$")) {
    if (!largest || window.width * window.height > largest->width * largest->height) largest = window;
  }
  return largest;
}

// What `window` shows on `display`, as the X server has it (FFmpeg's X11 grab), kept in `file`.
QImage windowPicture(const char* display, const ShownWindow& window, const fs::path& file) {
  testing::runCommand("ffmpeg -nostdin -v error -y -f x11grab -video_size " + std::to_string(window.width) +
                      "x" + std::to_string(window.height) + " -i '" + display + "+" +
                      std::to_string(window.x) + "," + std::to_string(window.y) + "' -frames:v 1 '" +
                      file.string() + "' 2>&1");
  return QImage(QString::fromStdString(file.string()));
}

// The picture kept for people to look at, when VEXMARA_SHOTS_DIR is set.
void keepPicture(const fs::path& file, const std::string& name) {
  const char* folder = std::getenv("VEXMARA_SHOTS_DIR");
  if (folder == nullptr || *folder == '\0') return;
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  fs::copy_file(file, fs::path(folder) / (name + ".png"), fs::copy_options::overwrite_existing, ignored);
}

// The lines Tesseract reads in `picture`, drawn twice as large (screen text at one pixel a point is
// small for it), their boxes in the picture's own pixels.
std::vector<RecognizedLine> readLines(const QImage& picture) {
  auto recognizer = makeTextRecognizer();
  if (!recognizer) return {};
  const QImage large = picture.scaled(picture.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_ARGB32);
  PixelBuffer pixels = PixelBuffer::make(large.width(), large.height());
  for (int row = 0; row < large.height(); ++row)
    std::memcpy(pixels.bytes.data() + static_cast<std::size_t>(row) * pixels.bytesPerRow,
                large.constScanLine(row), static_cast<std::size_t>(pixels.bytesPerRow));
  auto lines = (*recognizer)->recognize(pixels, {});
  if (!lines) return {};
  const auto halved = [](RectF& box) { box = RectF{box.x / 2, box.y / 2, box.width / 2, box.height / 2}; };
  for (RecognizedLine& line : *lines) {
    halved(line.box);
    for (RectF& unit : line.unitBoxes) halved(unit);
  }
  return std::move(*lines);
}

// The text Tesseract reads in `picture`, the lines joined by spaces.
std::string readText(const QImage& picture) {
  std::string text;
  for (const RecognizedLine& line : readLines(picture)) text += line.text + " ";
  return text;
}

TEST_F(AgentRoad, TakesInARowTimingDeepPatchesRenamesAndReadsDuringAnExport) {
  if (testing::runCommand("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  allowTheClient();
  const std::string renamed = "Renamed By Agent";
  const auto reported =
      runClient("agent-takes.mjs", path("takes.json"), {QString::fromStdString(renamed)}, 15min);
  if (!reported) return;
  const nlohmann::json& got = *reported;

  // The times really taken, for whoever reads the log.
  std::cout << "takes " << got["takes"][0]["duration"] << " s and " << got["takes"][1]["duration"]
            << " s; start to stop " << got["startToStop"] << " s kept " << got["stopped"]["duration"]
            << " s; deep patch answered in " << got["deep"]["seconds"] << " s; reads during the export:";
  for (const auto& read : got["reads"]) std::cout << " " << read["name"] << " " << read["seconds"] << " s";
  std::cout << "\n";

  // Two record_for in a row, each kept as a project of its own of about its length.
  ASSERT_EQ(got["takes"].size(), 2u);
  EXPECT_NE(got["takes"][0]["project_id"], got["takes"][1]["project_id"]);
  for (const auto& take : got["takes"]) {
    EXPECT_GE(take["duration"].get<double>(), 1.9) << take.dump();
    EXPECT_TRUE(fs::exists(take["path"].get<std::string>())) << take.dump();
  }
  // Nothing the agent did came up as an alert for the person.
  EXPECT_TRUE(alertWindows(server.display()).empty());

  // The recording holds at least what was shown between the start's answer and the stop call.
  EXPECT_GE(got["stopped"]["duration"].get<double>(), got["startToStop"].get<double>() - 0.05) << got.dump();

  // The deep patch answered to its own call, as a tool error.
  EXPECT_TRUE(got["deep"]["isError"].get<bool>());
  EXPECT_EQ(got["deep"]["text"],
            "invalid_arguments: The arguments nest more than 512 levels deep. Send them flatter.");

  for (const auto& early : got["early"]) {
    EXPECT_TRUE(early["isError"].get<bool>());
    EXPECT_NE(early["text"].get<std::string>().find("time must lie within the video, 0–"), std::string::npos)
        << early.dump();
  }
  ASSERT_EQ(got["uiTools"].size(), 6u);
  for (const auto& tool : got["uiTools"])
    EXPECT_TRUE(tool["description"].get<std::string>().starts_with("Unavailable in this version of Vexmara"))
        << tool.dump();
  EXPECT_TRUE(got["uiClick"]["isError"].get<bool>());
  EXPECT_EQ(got["uiClick"]["text"],
            "failed: Clicking and typing in other apps isn't available in this version of Vexmara.");

  // Each read answered while the export still ran.
  ASSERT_EQ(got["reads"].size(), 3u);
  for (const auto& read : got["reads"]) {
    EXPECT_FALSE(read["isError"].get<bool>()) << read.dump();
    EXPECT_TRUE(read["beforeExportEnded"].get<bool>()) << read.dump();
  }

  // The editor's header shows the agent's name.
  EXPECT_EQ(got["renamed"], renamed);
  const auto window = mainWindow(server.display());
  ASSERT_TRUE(window) << "no main window";
  const fs::path picture = path("editor.png");
  const QImage shown = windowPicture(server.display(), *window, picture);
  ASSERT_FALSE(shown.isNull());
  keepPicture(picture, "agent-road-renamed-editor");
  // The recogniser may read a word space as none.
  const auto squeezed = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  const std::string header = readText(shown.copy(0, 0, shown.width(), std::min(shown.height(), 120)));
  EXPECT_NE(squeezed(header).find(squeezed(renamed)), std::string::npos) << header;
}

// A take whose microphone recorded nothing (a microphone is there, but the sound server's default
// source is the system audio's monitor, no microphone) answers with that, in its summary and beside
// the project's fields, and no alert comes up over the screen meanwhile.
TEST_F(AgentRoad, AShortTakeWithoutItsMicrophoneSaysSoInItsAnswer) {
  testing::PrivatePulseServer pulse("agent-road-no-microphone");
  if (!pulse.ready() ||
      std::system(("PULSE_SERVER='" + pulse.server() + "' pactl set-default-source vnull.monitor").c_str()) !=
          0)
    GTEST_SKIP() << "no sound server of the test's own";
  extraEnvironment = {{"PULSE_SERVER", QString::fromStdString(pulse.server())}};
  allowTheClient();
  const auto reported = runClient("agent-short-take.mjs", path("take.json"), {"0"});
  if (!reported) return;
  const nlohmann::json& got = *reported;
  ASSERT_FALSE(got["isError"].get<bool>()) << got.dump();
  const std::string lost = "The microphone was on but recorded nothing.";
  EXPECT_EQ(got["content"]["warning"], lost) << got.dump();
  EXPECT_NE(got["text"].get<std::string>().find("Auto Polish has run. " + lost), std::string::npos)
      << got.dump();
  EXPECT_TRUE(alertWindows(server.display()).empty());
}

// A recording that cannot be written (the media module gone from the installation) is refused at
// once with the loader's reason, before its countdown, and leaves no working folder behind.
TEST_F(AgentRoad, ATakeThatCannotBeWrittenIsRefusedBeforeItsCountdown) {
  fs::remove(path("bin/vexmara-media.so"));
  allowTheClient();
  const auto reported = runClient("agent-short-take.mjs", path("take.json"), {"3"});
  if (!reported) return;
  const nlohmann::json& got = *reported;
  ASSERT_TRUE(got["isError"].get<bool>()) << got.dump();
  const std::string text = got["text"];
  EXPECT_NE(text.find("Vexmara's part vexmara-media could not be loaded ("), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("). Reinstall Vexmara.")) << text;
  EXPECT_LT(got["seconds"].get<double>(), 3) << "the countdown ran first";
  std::error_code ignored;
  EXPECT_TRUE(fs::is_empty(path("data/Vexmara/Recordings"), ignored) || ignored) << "a working folder stayed";
}

// What an agent hears of a pause while paused, a project id given as a number and a caption cue
// written with its text alone, and what the person beside it reads on the recorder bar's timer once
// more than a second is recorded.
TEST_F(AgentRoad, TheBarCountsTheAgentsRecordingAndAmissCallsAreToldWhatIsAmiss) {
  if (testing::runCommand("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  allowTheClient();
  const fs::path barPicture = path("bar.png");
  const auto reported = runClient("agent-recorder-texts.mjs", path("texts.json"),
                                  {QString::fromStdString(barPicture.string())});
  if (!reported) return;
  const nlohmann::json& got = *reported;
  const auto failure = [](const nlohmann::json& answer) {
    return answer["isError"].get<bool>() ? answer["content"]["code"].get<std::string>() + ": " +
                                               answer["content"]["message"].get<std::string>()
                                         : std::string("(no error)");
  };
  EXPECT_FALSE(got["firstPause"]["isError"].get<bool>()) << got.dump();
  EXPECT_EQ(failure(got["secondPause"]), "not_recording: The recording is already paused.");
  EXPECT_EQ(failure(got["numericId"]), "invalid_arguments: project_id must be a text, not a number.");
  EXPECT_EQ(failure(got["textOnlyCue"]),
            "invalid_patch: captions.cues.0: missing id, start, duration and words");

  const QImage bar(QString::fromStdString(barPicture.string()));
  ASSERT_FALSE(bar.isNull());
  keepPicture(barPicture, "agent-road-recording-bar");
  // The timer counts whole seconds recorded; it was pictured between these two times after the
  // start answered, with a quarter of a second for its tick to come round.
  const double from = got["barShotFrom"].get<double>(), until = got["barShotUntil"].get<double>();
  const std::string read = readText(bar);
  // Minutes and seconds, where the editor's ruler behind the bar's corners reads hundredths too.
  // The recogniser takes this font's 0 for a 6 at times; the take is well short of ten seconds, so
  // the last digit alone tells the seconds.
  ASSERT_LT(until, 9.0);
  std::smatch timer;
  ASSERT_TRUE(std::regex_search(read, timer, std::regex("\\d+:\\d(\\d)(?![.\\d])"))) << read;
  const int shown = std::stoi(timer[1]);
  EXPECT_GE(shown, static_cast<int>(from - 0.25)) << read << " pictured " << from << "–" << until << " s in";
  EXPECT_LE(shown, static_cast<int>(until) + 1) << read;
}

TEST_F(AgentRoad, TheConsentQuestionReadsWholeForShortAndLongNames) {
  if (testing::runCommand("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  const std::vector<std::string> names = {"Q", "vexmara-agent-road-the-others",
                                          "mcp-inspector-session-0f3a9c2b7d4e41a6b8c05e2d9f7a1b3-automation"};
  QStringList arguments;
  for (const std::string& name : names) arguments << QString::fromStdString(name);
  QProcess client;
  startClient(client, "consent-names.mjs", arguments, QProcess::ForwardedErrorChannel);
  std::string said;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::vector<ShownWindow> shown;
    // A client that ended (its SDK missing, a crash) asks nothing more: no waiting out the patience.
    bool clientEnded = false;
    ASSERT_TRUE(waitUntil(
        [&] {
          clientEnded = client.state() == QProcess::NotRunning || client.waitForFinished(0);
          return clientEnded || !(shown = alertWindows(server.display())).empty();
        },
        300s))
        << "no alert";
    ASSERT_FALSE(clientEnded) << "the MCP client ended before asking: " << client.exitCode();
    // The alert as the person sees it, once it has been drawn.
    std::this_thread::sleep_for(500ms);
    const fs::path picture = path("consent-" + std::to_string(name.size()) + ".png");
    const QImage alert = windowPicture(server.display(), shown.front(), picture);
    ASSERT_FALSE(alert.isNull());
    keepPicture(picture, "agent-road-consent-" + std::to_string(name.size()));
    const std::string read = readText(alert);
    EXPECT_NE(read.find("wants to control Vexmara"), std::string::npos) << read;
    xdotool(server.display(), "windowfocus --sync " + shown.front().id + " key Return");
    const std::string line = "answered: " + std::to_string(name.size());
    ASSERT_TRUE(waitUntil(
        [&] {
          client.waitForReadyRead(100);
          said += client.readAllStandardOutput().toStdString();
          return said.find(line) != std::string::npos || client.state() == QProcess::NotRunning;
        },
        300s));
    ASSERT_NE(said.find(line), std::string::npos) << said;
  }
  finishClient(client, "consent-names.mjs", {}, 5min);
}

// The person stops an agent's export from the editor's export sheet, as they stop their own: the
// sheet shows the agent's export with its Stop, and the agent hears that its export was cancelled,
// with no file left.
TEST_F(AgentRoad, TheEditorsStopEndsAnAgentsExportAsItEndsTheEditorsOwn) {
  if (testing::runCommand("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  allowTheClient();
  const fs::path output = path("home/stopped/export.mp4");
  const fs::path report = path("stop.json");
  QProcess client;
  startClient(client, "agent-export-stop.mjs",
              {QString::fromStdString(report.string()), QString::fromStdString(output.string())},
              QProcess::ForwardedErrorChannel);
  std::string said;
  const bool heard = waitForLine(client, "exporting", said);
  if (skippedForTheSDK(client)) return;
  ASSERT_TRUE(heard) << said;

  // The sheet, opened from the editor as the person opens it, once it has drawn its Stop.
  const auto editor = mainWindow(server.display());
  ASSERT_TRUE(editor) << "no main window";
  xdotool(server.display(), "windowfocus --sync " + editor->id + " key ctrl+e");
  const fs::path picture = path("sheet.png");
  std::optional<std::pair<ShownWindow, RectF>> stop;
  std::string read;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const ShownWindow& sheet : windowsTitled(server.display(), "^Export$")) {
          read.clear();
          for (const RecognizedLine& line : readLines(windowPicture(server.display(), sheet, picture))) {
            read += line.text + " | ";
            const auto at = line.text.find("Stop Export");
            if (at == std::string::npos) continue;
            // The recogniser's boxes count UTF-16 units ("Rendering — 5%" comes first).
            const auto units =
                static_cast<std::size_t>(QString::fromStdString(line.text.substr(0, at)).size());
            stop = std::pair(sheet, line.boxOf(units, 11).value_or(line.box));
            return true;
          }
        }
        return client.state() == QProcess::NotRunning;
      },
      120s))
      << "no Stop on the sheet: " << read;
  keepPicture(picture, "agent-road-export-sheet-stop");
  ASSERT_TRUE(stop) << "the export ended before its Stop showed: " << read;
  const auto& [sheet, box] = *stop;
  std::cout << "the sheet at " << sheet.x << "," << sheet.y << " " << sheet.width << "x" << sheet.height
            << "; its Stop at " << box.x << "," << box.y << " " << box.width << "x" << box.height << "\n";
  xdotool(server.display(), "mousemove " + std::to_string(sheet.x + static_cast<int>(box.x + box.width / 2)) +
                                " " + std::to_string(sheet.y + static_cast<int>(box.y + box.height / 2)) +
                                " click 1");

  const auto reported = finishClient(client, "agent-export-stop.mjs", report, 10min);
  if (!reported) return;
  const nlohmann::json& got = *reported;
  EXPECT_TRUE(got["exported"]["isError"].get<bool>()) << got.dump();
  EXPECT_EQ(got["exported"]["text"], "failed: Export cancelled.") << got.dump();
  EXPECT_FALSE(got["outputExists"].get<bool>());
  EXPECT_FALSE(fs::exists(output));
}

#endif

}  // namespace vx::agent_road_tests
