#pragma once
// Runs one DISABLED_ test of this same test program in a child process on a real X server (Qt's
// xcb platform), for the tests whose Qt half needs that server while the program's own application
// runs offscreen: on a given display, or on a private server under openbox.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/PrivateXServer.h"
#include "support/TestXServer.h"
#include "support/WindowManagerReady.h"

extern char** environ;

namespace vx::testing {

// How long a child may take before it counts as hung and is killed (a sanitizer build on a busy
// machine is slow; a test that hangs is not).
inline constexpr std::chrono::seconds kChildTimeLimit{240};

namespace child_test_detail {

// This process's environment for a child on `display` with the X platform; each of `changes` is
// "NAME=value" (set, over what this process has) or "NAME" (left out).
inline std::vector<std::string> environmentOn(const char* display, const std::vector<std::string>& changes) {
  std::vector<std::string> names = {"DISPLAY", "QT_QPA_PLATFORM"};
  for (const std::string& change : changes) names.push_back(change.substr(0, change.find('=')));
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (std::find(names.begin(), names.end(), name) == names.end()) environment.push_back(entry);
  }
  environment.push_back(std::string("DISPLAY=") + display);
  environment.push_back("QT_QPA_PLATFORM=xcb");
  for (const std::string& change : changes) {
    if (change.find('=') != std::string::npos) environment.push_back(change);
  }
  return environment;
}

// A file that is gone from the directory already: what a process writes there lasts as long as the
// descriptor, whatever becomes of the test. -1 when none could be made.
inline int anonymousLog() {
  std::string path = (std::filesystem::temp_directory_path() / "vexmara-child-XXXXXX").string();
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(path.c_str());
  return fd;
}

inline std::string readLog(int fd) {
  std::string text;
  if (::lseek(fd, 0, SEEK_SET) != 0) return text;
  char chunk[4096];
  for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<std::size_t>(got));
  return text;
}

// Starts `argv` (found on PATH when `searchPath`) with its output and errors in `logFd`; its pid, or -1.
inline pid_t spawnLogged(const char* program, const char* const* argv, std::vector<std::string>& environment,
                         int logFd, bool searchPath) {
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, logFd, 1);
  posix_spawn_file_actions_adddup2(&actions, logFd, 2);
  pid_t pid = -1;
  auto* const args = const_cast<char* const*>(argv);
  const int spawned = searchPath ? ::posix_spawnp(&pid, program, &actions, nullptr, args, envp.data())
                                 : ::posix_spawn(&pid, program, &actions, nullptr, args, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// Waits for `pid` up to `limit`, then kills it; false when it had to be killed.
inline bool waitWithin(pid_t pid, int& status, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return false;
}

}  // namespace child_test_detail

// Whether the child ran its one test and it passed.
inline bool childPassed(const std::string& output, int status) {
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
         output.find("[  PASSED  ] 1 test") != std::string::npos;
}

// Runs the child's `test` ("Suite.DISABLED_Name") on `display`, with `environment` changed as
// environmentOn() takes it; what it printed.
inline std::string runChildTestOn(const char* display, const std::string& test, int& status,
                                  const std::vector<std::string>& environment = {}) {
  using namespace child_test_detail;
  std::vector<std::string> childEnvironment = environmentOn(display, environment);
  const std::string filter = "--gtest_filter=" + test;
  const char* argv[] = {"child", filter.c_str(), "--gtest_also_run_disabled_tests", nullptr};
  // A file rather than a pipe: whatever the child leaves running with its output (a bus daemon)
  // cannot hold the reading up, and the child never waits on a full pipe.
  const int log = anonymousLog();
  if (log < 0) return "no file for the child's output";
  const pid_t pid = spawnLogged("/proc/self/exe", argv, childEnvironment, log, false);
  if (pid < 0) {
    ::close(log);
    return "could not start the child";
  }
  const bool finished = waitWithin(pid, status, kChildTimeLimit);
  std::string output = readLog(log);
  ::close(log);
  if (!finished)
    output += "\n(the child did not finish within " + std::to_string(kChildTimeLimit.count()) + " s)";
  return output;
}

// Runs the child's `test` on a private server under openbox; what it printed, or why it could not
// run. When the child fails, openbox's own output follows the child's.
inline std::string runChildTestUnderOpenbox(const std::string& test, int& status, int width = 1280,
                                            int height = 800) {
  using namespace child_test_detail;
  PrivateXServer server(width, height);
  if (!server.ready()) return server.error();
  const int log = anonymousLog();
  if (log < 0) return "no file for openbox's output";
  std::vector<std::string> managerEnvironment = environmentOn(server.display(), {});
  const char* argv[] = {"openbox", nullptr};
  const pid_t windowManager = spawnLogged("openbox", argv, managerEnvironment, log, true);
  if (windowManager < 0) {
    ::close(log);
    return "openbox did not start";
  }
  TestXClient x(server.display());
  // A busy machine may take long to start openbox.
  std::string output = waitUntilWindowManagerManages(x, std::chrono::seconds(60))
                           ? runChildTestOn(server.display(), test, status)
                           : "openbox did not start managing windows";
  ::kill(windowManager, SIGTERM);
  int managerStatus = 0;
  waitWithin(windowManager, managerStatus, std::chrono::seconds(10));
  if (!childPassed(output, status)) output += "\n--- openbox printed:\n" + readLog(log);
  ::close(log);
  return output;
}

// The child ran its one test and it passed.
inline void expectChildPassed(const std::string& output, int status) {
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// Runs the child's `test` on a private server of its own without a window manager; it must pass.
inline void expectChildPassesWithoutManager(const std::string& test, int width = 1280, int height = 800) {
  PrivateXServer server(width, height);
  ASSERT_TRUE(server.ready()) << server.error();
  int status = -1;
  const std::string output = runChildTestOn(server.display(), test, status);
  expectChildPassed(output, status);
}

// Runs the child's `test` on a private server of its own without a window manager, for a child that
// shows Qt windows: Qt's xcb platform keeps a buffer of libdbus for the life of the process, and the
// child's leak checker (sanitizer build) is told so, on top of the suppressions built into the
// program. It must pass.
inline void expectXcbChildPassesWithoutManager(const std::string& test) {
  PrivateXServer server(1280, 800);
  ASSERT_TRUE(server.ready()) << server.error();
  const std::filesystem::path suppressions =
      std::filesystem::temp_directory_path() / ("xcb-child-" + std::to_string(::getpid()) + ".supp");
  std::ofstream(suppressions) << "leak:libdbus-1.so\n";
  std::string lsan = "LSAN_OPTIONS=suppressions=" + suppressions.string();
  if (const char* given = std::getenv("LSAN_OPTIONS")) lsan += std::string(":") + given;
  int status = -1;
  const std::string output = runChildTestOn(server.display(), test, status, {lsan});
  std::filesystem::remove(suppressions);
  expectChildPassed(output, status);
}

// Runs the child's `test` on a private server of its own under openbox; it must pass.
inline void expectChildPassesUnderOpenbox(const std::string& test, int width = 1280, int height = 800) {
  int status = -1;
  const std::string output = runChildTestUnderOpenbox(test, status, width, height);
  expectChildPassed(output, status);
}

inline bool openboxInstalled() { return std::system("command -v openbox >/dev/null 2>&1") == 0; }

}  // namespace vx::testing
