// The application as a process launched for an agent, over the real socket: its first call is
// answered however the session looks, and it ends while a call waits (a start in its countdown, an
// export under way), then SIGTERM. The call gets its answer or a closed connection, and the
// application ends by itself, cleanly, with nothing left waiting.

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/Agent/ConsentNames.h"
#include "app/Agent/MCPConsent.h"
#include "capture/RecoveryStore.h"
#include "mcp/BridgeReply.h"
#include "mcp/BridgeRequest.h"
#include "mcp/Socket/PeerIdentity.h"
#include "support/PrivateXServer.h"

namespace vx::agent_quit_tests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kPatience = 60s;
constexpr const char* kClient = "vexmara-quit-test";

// One connection as the bridge makes it, without the bridge: a request line out, reply lines in.
class BridgeLine {
 public:
  explicit BridgeLine(const fs::path& socket) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~BridgeLine() { ::close(fd_); }
  BridgeLine(const BridgeLine&) = delete;
  BridgeLine& operator=(const BridgeLine&) = delete;

  bool connected() const { return connected_; }
  bool send(const std::string& tool, std::string_view arguments) {
    const std::string line = *BridgeRequest{1, kClient, tool, *JSONValue::parse(arguments)}.line();
    return ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
  }

  // The next reply, or nothing when the connection ended (closed() tells) or `patience` passed.
  std::optional<BridgeReply> reply(std::chrono::milliseconds patience = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
      if (const auto newline = buffer_.find('\n'); newline != std::string::npos) {
        auto reply = BridgeReply::fromLine(std::string_view(buffer_).substr(0, newline));
        buffer_.erase(0, newline + 1);
        if (reply) return std::move(*reply);
        continue;
      }
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd readable{fd_, POLLIN, 0};
      if (::poll(&readable, 1, static_cast<int>(std::max(left, 0ms).count())) <= 0) {
        if (left <= 0ms) return std::nullopt;
        continue;
      }
      char chunk[4096];
      const ssize_t got = ::read(fd_, chunk, sizeof chunk);
      if (got <= 0) {
        closed_ = true;
        return std::nullopt;
      }
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }
  // The result, past any progress; nothing when the connection ended first or `patience` passed.
  std::optional<JSONValue> result(std::chrono::milliseconds patience = kPatience) {
    while (const auto next = reply(patience)) {
      if (next->asResult()) return next->asResult()->result;
    }
    return std::nullopt;
  }
  bool closed() const { return closed_; }

 private:
  int fd_;
  bool connected_ = false;
  bool closed_ = false;
  std::string buffer_;
};

// The program the application binds this process's consent to: the parent of whoever connects.
std::string programBehindThisProcess() {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {};
  const auto peer = PeerIdentity::ofConnection(pair[0]);
  ::close(pair[0]);
  ::close(pair[1]);
  return peer ? peer->parentExecutable : std::string();
}

// The text at `path` in a tool result; a step of digits indexes an array. Empty when it is missing.
std::string text(const JSONValue& result, std::initializer_list<std::string_view> path) {
  const JSONValue* at = &result;
  for (std::string_view step : path) {
    if (const auto* items = at->asArray(); items && !step.empty() && std::isdigit(step[0])) {
      const std::size_t index = std::stoul(std::string(step));
      at = index < items->size() ? &(*items)[index] : nullptr;
    } else {
      at = (*at)[step];
    }
    if (!at) return {};
  }
  const auto* value = at->asString();
  return value ? *value : std::string();
}
std::string written(const JSONValue& value) { return value.data().value_or("(unwritable)"); }

class AgentQuit : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_XVFB();
    ASSERT_TRUE(server.ready()) << server.error();
    ASSERT_TRUE(home.isValid());
    for (const char* folder : {"config/Vexmara", "data", "run", "home"}) fs::create_directories(path(folder));
    ::chmod(path("run").c_str(), 0700);
    program = programBehindThisProcess();
    if (program.empty()) GTEST_SKIP() << "the system does not tell this process's parent program";
    QSettings settings(QString::fromStdString(path("config/Vexmara/Vexmara.ini").string()),
                       QSettings::IniFormat);
    settings.setValue(MCPConsent::kAllowedKey,
                      QStringList{QString::fromStdString(ConsentNames::entry(kClient, program))});
    settings.sync();
  }
  void TearDown() override {
    if (app.state() != QProcess::NotRunning) {
      app.kill();
      app.waitForFinished(10000);
    }
  }

  fs::path path(const std::string& name) const { return fs::path(home.path().toStdString()) / name; }
  fs::path socket() const { return path("data/Vexmara/mcp.sock"); }

  // Starts the application as the bridge does and waits for its socket; `adjust` changes the
  // session's environment first.
  void launch(const std::function<void(QProcessEnvironment&)>& adjust = {}) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("DISPLAY", server.display());
    e.insert("QT_QPA_PLATFORM", "xcb");
    e.insert("HOME", QString::fromStdString(path("home").string()));
    e.insert("XDG_CONFIG_HOME", QString::fromStdString(path("config").string()));
    e.insert("XDG_DATA_HOME", QString::fromStdString(path("data").string()));
    e.insert("XDG_RUNTIME_DIR", QString::fromStdString(path("run").string()));
    e.remove("VEXMARA_ALLOW_CAPTURE");
    if (adjust) adjust(e);
    app.setProcessEnvironment(e);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(VEXMARA_APP_PATH), {"--mcp-launch"});
    ASSERT_TRUE(app.waitForStarted(30000));
    ASSERT_TRUE(waitFor([&] { return BridgeLine(socket()).connected(); }))
        << "the application opened no socket";
  }

  // One call on a connection of its own, to its result.
  std::optional<JSONValue> call(const std::string& tool, std::string_view arguments = "{}") {
    BridgeLine line(socket());
    if (!line.connected() || !line.send(tool, arguments)) return std::nullopt;
    return line.result();
  }

  std::string firstDisplay() {
    const auto sources = call("list_sources");
    if (!sources) return {};
    return text(*sources, {"structuredContent", "displays", "0", "id"});
  }

  // SIGTERM while `waiting` waits: the call gets its answer (a failure: nothing it asked for was
  // done) or its end, and the application ends by itself with exit code 0.
  void quitWhileWaiting(BridgeLine& waiting) {
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    const auto answer = waiting.result();
    ASSERT_TRUE(answer || waiting.closed()) << "the waiting call got neither an answer nor an end";
    if (answer) {
      const JSONValue* failed = (*answer)["isError"];
      EXPECT_TRUE(failed && failed->asBool() == true) << written(*answer);
    }
    ASSERT_TRUE(app.waitForFinished(static_cast<int>(std::chrono::milliseconds(kPatience).count())))
        << "the application did not end";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_FALSE(BridgeLine(socket()).connected());
  }

  bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline || app.state() == QProcess::NotRunning) return false;
      std::this_thread::sleep_for(100ms);
    }
    return true;
  }

  testing::PrivateXServer server{1280, 720};
  QTemporaryDir home;
  std::string program;
  QProcess app;
};

// A session without a bus, whose dbus-launch would never answer: libdbus, asked for the session bus
// with no address given, starts one for the X display by forking the application to run it, and the
// toolkit's first look at the bus (made with the recorder bar) waits for that on the main thread. A
// child forked from the many threads of a launch could hang like this one. The first call is
// answered anyway, and nothing was forked to start a bus.
TEST_F(AgentQuit, TheFirstCallIsAnsweredInASessionWithoutABusWhereStartingOneHangs) {
  if (fs::exists("/usr/bin/dbus-launch")) GTEST_SKIP() << "libdbus would run the installed dbus-launch";
  const fs::path bin = path("bin");
  const fs::path ran = path("dbus-launch ran");
  fs::create_directories(bin);
  {
    std::ofstream script(bin / "dbus-launch");
    script << "#!/bin/sh\necho $$ >> '" << ran.string() << "'\nexec sleep 600\n";
  }
  fs::permissions(bin / "dbus-launch", fs::perms::owner_all);
  ASSERT_NO_FATAL_FAILURE(launch([&](QProcessEnvironment& e) {
    e.remove("DBUS_SESSION_BUS_ADDRESS");
    e.insert("PATH", QString::fromStdString(bin.string()) + ":" + e.value("PATH"));
  }));
  const std::string display = firstDisplay();
  std::ifstream started(ran);
  for (pid_t hanging; started >> hanging;) ::kill(hanging, SIGKILL);
  EXPECT_FALSE(fs::exists(ran)) << "the application forked to start a session bus";
  EXPECT_FALSE(display.empty()) << "list_sources gave no display";
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(static_cast<int>(std::chrono::milliseconds(kPatience).count())))
      << "the application did not end";
  EXPECT_EQ(app.exitCode(), 0);
}

TEST_F(AgentQuit, SigtermWhileAStartWaitsInItsCountdown) {
  ASSERT_NO_FATAL_FAILURE(launch());
  const std::string display = firstDisplay();
  ASSERT_FALSE(display.empty());

  // A start that waits for its countdown of ten seconds (and 15 s more) before it answers.
  BridgeLine waiting(socket());
  ASSERT_TRUE(waiting.connected());
  ASSERT_TRUE(waiting.send("start_recording",
                           R"({"target": {"display": ")" + display +
                               R"("}, "countdown": 10, "microphone": false, "system_audio": false})"));
  ASSERT_TRUE(waitFor([&] {
    const auto status = call("status");
    return status && text(*status, {"structuredContent", "recorder"}) == "countdown";
  })) << "the recorder never counted down";
  quitWhileWaiting(waiting);
}

// SIGTERM while record_for records: the call says the take is kept for recovery, and it is: the
// next start finds it among the unfinished recordings.
TEST_F(AgentQuit, SigtermDuringARecordForSaysTheTakeIsOfferedForRecovery) {
  ASSERT_NO_FATAL_FAILURE(launch());
  const std::string display = firstDisplay();
  ASSERT_FALSE(display.empty());
  BridgeLine taking(socket());
  ASSERT_TRUE(taking.connected());
  ASSERT_TRUE(taking.send("record_for", R"({"target": {"display": ")" + display +
                                            R"("}, "seconds": 60, "countdown": 0, "microphone": false, )"
                                            R"("system_audio": false})"));
  // A few seconds recorded, so that segments of it are on disk.
  ASSERT_TRUE(waitFor([&] {
    const auto reply = taking.reply(100ms);
    const BridgeReply::Progress* progress = reply ? reply->asProgress() : nullptr;
    constexpr std::string_view opening = "Recording ";
    return progress && progress->message.starts_with(opening) &&
           std::atoi(progress->message.c_str() + opening.size()) >= 2;
  })) << "the take never reported two seconds";
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  const std::optional<JSONValue> answer = taking.result();
  ASSERT_TRUE(answer) << "the take got no answer";
  EXPECT_EQ(text(*answer, {"structuredContent", "message"}),
            "Vexmara is quitting. The take so far is kept: Vexmara offers it for recovery the next time it "
            "opens.")
      << written(*answer);
  ASSERT_TRUE(app.waitForFinished(static_cast<int>(std::chrono::milliseconds(kPatience).count())));
  EXPECT_FALSE(RecoveryStore::findRecoverable(path("data/Vexmara/Recordings")).empty())
      << "the take the answer promised is not offered for recovery";
}

TEST_F(AgentQuit, SigtermWhileAnExportRuns) {
  ASSERT_NO_FATAL_FAILURE(launch());
  const std::string display = firstDisplay();
  ASSERT_FALSE(display.empty());
  const auto started = call("start_recording", R"({"target": {"display": ")" + display +
                                                   R"("}, "countdown": 0, "microphone": false})");
  ASSERT_TRUE(started && (*started)["isError"]->asBool() == false) << (started ? written(*started) : "");
  std::this_thread::sleep_for(2s);
  const auto stopped = call("stop_recording");
  ASSERT_TRUE(stopped);
  const std::string project = text(*stopped, {"structuredContent", "project_id"});
  ASSERT_FALSE(project.empty()) << written(*stopped);

  // Large enough to be still running when the signal comes.
  const fs::path movie = path("home/exports/quit export.mp4");
  BridgeLine exporting(socket());
  ASSERT_TRUE(exporting.connected());
  ASSERT_TRUE(exporting.send("export", R"({"project_id": ")" + project +
                                           R"(", "width": 1920, "height": 1080, "fps": 60, "codec": "h264", )"
                                           R"("container": "mp4", "output_path": ")" +
                                           movie.string() + R"("})"));
  const auto first = exporting.reply();
  ASSERT_TRUE(first && !first->asResult()) << "the export sent no progress";
  quitWhileWaiting(exporting);
  // Neither the movie nor its reserved name nor the hidden file it was written to.
  EXPECT_TRUE(!fs::exists(movie.parent_path()) || fs::is_empty(movie.parent_path()))
      << "the stopped export left a file behind";
}

}  // namespace vx::agent_quit_tests
