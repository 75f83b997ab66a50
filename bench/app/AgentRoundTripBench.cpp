// The status tool's round trip through the real bridge and the real application (the main-thread
// hop included) beside a bare echo of a line of the same size over the same kind of socket, and
// two bridges asking at once. Needs an X server and a sound server (scripts/with-services).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSettings>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Agent/ConsentNames.h"
#include "app/Agent/MCPConsent.h"
#include "bench/support/ScratchFolder.h"
#include "tests/support/ImageCopy.h"

extern char** environ;

namespace vx::AgentRoundTripBenches {

namespace fs = std::filesystem;

constexpr const char* kBenchClient = "vexmara-bench";

// One bridge on pipes, spoken to as an MCP client speaks: one JSON-RPC message a line.
class BridgeClient {
 public:
  explicit BridgeClient(const fs::path& bridge) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string program = bridge.string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    write_ = in[1];
    read_ = out[0];
  }
  ~BridgeClient() {
    ::close(write_);
    ::close(read_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }

  void send(const std::string& line) {
    const std::string message = line + "\n";
    (void)!::write(write_, message.data(), message.size());
  }
  // The next line that carries `"id":<id>`; none when the bridge ended.
  std::optional<std::string> reply(int id) {
    const std::string marker = "\"id\":" + std::to_string(id) + ",";
    while (true) {
      const auto newline = buffer_.find('\n');
      if (newline != std::string::npos) {
        std::string line = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        if (line.find(marker) != std::string::npos) return line;
        continue;
      }
      char chunk[65536];
      const ssize_t got = ::read(read_, chunk, sizeof chunk);
      if (got <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }
  bool initialize() {
    send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-03-26",)"
         R"("capabilities":{},"clientInfo":{"name":"vexmara-bench","version":"1"}}})");
    if (!reply(0)) return false;
    send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    return true;
  }
  void askStatus(int id) {
    send(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":"status","arguments":{}}})");
  }

 private:
  pid_t pid_ = 0;
  int write_ = -1;
  int read_ = -1;
  std::string buffer_;
};

// The two programs side by side in private XDG folders, this benchmark allowed beforehand.
struct Installation {
  std::optional<bench::ScratchFolder> scratch;
  fs::path root;
  fs::path bridge;
  fs::path app;
  bool ready = false;

  Installation() {
    if (!std::getenv("DISPLAY") || !std::getenv("PULSE_SERVER")) return;
    root = scratch.emplace("agent-round-trip").path();
    for (const char* folder : {"bin", "home", "config/Vexmara", "data", "run"})
      fs::create_directories(root / folder);
    ::chmod((root / "run").c_str(), 0700);
    // The launcher, the application's image with its modules and the bridge side by side, as installed.
    fs::copy_file(VEXMARA_APP_PATH, root / "bin/vexmara");
    testing::copyImageWithModules(VEXMARA_APP_IMAGE_PATH, root / "bin");
    fs::copy_file(VEXMARA_BRIDGE_PATH, root / "bin/vexmara-mcp");
    bridge = root / "bin/vexmara-mcp";
    // The launcher becomes the image, which is what the running process shows.
    app = fs::canonical(root / "bin/vexmara-app");
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QSettings settings(QString::fromStdString((root / "config/Vexmara/Vexmara.ini").string()),
                       QSettings::IniFormat);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    settings.setValue(MCPConsent::kAllowedKey,
                      QStringList{QString::fromStdString(ConsentNames::entry(kBenchClient, self))});
    settings.sync();
    ready = true;
  }
  ~Installation() {
    if (app.empty()) return;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
      std::error_code linkError;
      const std::string name = it->path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      if (fs::read_symlink(it->path() / "exe", linkError) == app && !linkError)
        ::kill(std::stoi(name), SIGTERM);
    }
  }
};

Installation& installation() {
  static Installation made;
  return made;
}

void BM_AgentStatusThroughBridgeAndApp(benchmark::State& state) {
  Installation& place = installation();
  if (!place.ready) return state.SkipWithError("no X server or sound server (scripts/with-services)");
  BridgeClient client(place.bridge);
  if (!client.started() || !client.initialize()) return state.SkipWithError("the bridge did not start");
  int id = 1;
  // The first call starts the application.
  client.askStatus(id);
  if (!client.reply(id++)) return state.SkipWithError("no status");
  for (auto _ : state) {
    client.askStatus(id);
    if (!client.reply(id++)) return state.SkipWithError("the bridge ended");
  }
}
BENCHMARK(BM_AgentStatusThroughBridgeAndApp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AgentStatusTwoBridgesAtOnce(benchmark::State& state) {
  Installation& place = installation();
  if (!place.ready) return state.SkipWithError("no X server or sound server (scripts/with-services)");
  BridgeClient first(place.bridge), second(place.bridge);
  if (!first.initialize() || !second.initialize()) return state.SkipWithError("the bridges did not start");
  int id = 1;
  first.askStatus(id);
  if (!first.reply(id++)) return state.SkipWithError("no status");
  for (auto _ : state) {
    first.askStatus(id);
    second.askStatus(id);
    if (!first.reply(id) || !second.reply(id)) return state.SkipWithError("a bridge ended");
    ++id;
  }
}
BENCHMARK(BM_AgentStatusTwoBridgesAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same trip without anything behind the socket: a line of a status reply's size, echoed.
void BM_AgentBareSocketEcho(benchmark::State& state) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
    return state.SkipWithError("socketpair");
  std::jthread echo([fd = pair[1]] {
    char chunk[4096];
    while (true) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got <= 0) return;
      (void)!::write(fd, chunk, static_cast<std::size_t>(got));
    }
  });
  const std::string line(400, 'x');
  std::string back(line.size(), '\0');
  for (auto _ : state) {
    (void)!::write(pair[0], line.data(), line.size());
    std::size_t have = 0;
    while (have < line.size()) {
      const ssize_t got = ::read(pair[0], back.data() + have, line.size() - have);
      if (got <= 0) return state.SkipWithError("echo ended");
      have += static_cast<std::size_t>(got);
    }
  }
  ::shutdown(pair[0], SHUT_RDWR);
  ::close(pair[0]);
  echo.join();
  ::close(pair[1]);
}
BENCHMARK(BM_AgentBareSocketEcho)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace vx::AgentRoundTripBenches
