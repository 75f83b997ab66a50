#pragma once
// An X server of one test's own: Xvfb on a free display number, started for the test and ended with
// it. What it shows is only what the test draws there, whatever other test processes do on the
// shared test server at the same time. A test skips (VX_REQUIRE_XVFB) where Xvfb is not installed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vx::testing {

// Where Xvfb is on PATH; none when it is not installed.
inline std::optional<std::filesystem::path> xvfbProgram() {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string dir = rest.substr(0, colon);
    rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
    if (dir.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(dir) / "Xvfb";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

#define VX_REQUIRE_XVFB()            \
  if (!::vx::testing::xvfbProgram()) \
  GTEST_SKIP() << "Xvfb is not installed: no private X server for this test"

class PrivateXServer {
 public:
  // Starts Xvfb with one screen of `width` × `height` at 24 bits (and `extraArguments`, such as
  // "-auth" and a file) and waits until it takes connections; error() tells why when it did not.
  PrivateXServer(int width, int height, const std::vector<std::string>& extraArguments = {}) {
    const auto program = xvfbProgram();
    if (!program) {
      error_ = "Xvfb is not installed";
      return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      error_ = "no pipe for the display number";
      return;
    }
    // Above the standard descriptors, so that the child's dup2 onto 3 always clears close-on-exec.
    const int writeEnd = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    ::close(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<const char*> argv = {"Xvfb",         "-displayfd", "3",   "-screen", "0",
                                     screen.c_str(), "-nolisten",  "tcp", "-noreset"};
    for (const std::string& argument : extraArguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawn(&pid_, program->c_str(), &actions, nullptr,
                                      const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(writeEnd);
    if (spawned != 0) {
      pid_ = -1;
      ::close(fds[0]);
      error_ = "Xvfb could not be started";
      return;
    }
    // Xvfb writes the display number once it takes connections; a slow machine gets its time.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd wait{fds[0], POLLIN, 0};
      if (::poll(&wait, 1, 200) <= 0) continue;
      char chunk[16];
      const ssize_t got = ::read(fds[0], chunk, sizeof chunk);
      if (got <= 0) break;
      number.append(chunk, static_cast<std::size_t>(got));
      if (number.find('\n') != std::string::npos) break;
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) {
      error_ = "Xvfb did not report a display number";
      return;
    }
    display_ = ":" + number;
    // A server with access control takes only clients with its cookie, so it is not probed.
    if (std::find(extraArguments.begin(), extraArguments.end(), "-auth") != extraArguments.end()) return;
    xcb_connection_t* probe = xcb_connect(display_.c_str(), nullptr);
    const bool accepts = xcb_connection_has_error(probe) == 0;
    xcb_disconnect(probe);
    if (!accepts) error_ = "Xvfb on " + display_ + " does not take connections";
  }

  // Xvfb can sleep on after a SIGTERM: on a starved two-core machine a test waited minutes for a
  // server that had been sent one, and a second signal ended it at once. So it is asked again
  // every half second, and killed if it still runs after ten.
  ~PrivateXServer() {
    if (pid_ <= 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      ::kill(pid_, SIGTERM);
      for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    kill();
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // Ends the server at once, as a crash of it would: its clients lose their connection.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  bool ready() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // ":N"
  const char* display() const { return display_.c_str(); }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};

}  // namespace vx::testing
