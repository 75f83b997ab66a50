#pragma once
// Runs one DISABLED_ test of this same test program in a child process on a real X server (Qt's
// xcb platform), for the tests whose Qt half needs that server while the program's own application
// runs offscreen: on a given display, or on a private server under openbox.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/PrivateXServer.h"
#include "support/TestXServer.h"

extern char** environ;

namespace vx::testing {

// Runs the child's `test` ("Suite.DISABLED_Name") on `display`; what it printed.
inline std::string runChildTestOn(const char* display, const std::string& test, int& status) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("DISPLAY=") || entry.starts_with("QT_QPA_PLATFORM=")) continue;
    environment.push_back(entry);
  }
  environment.push_back(std::string("DISPLAY=") + display);
  environment.push_back("QT_QPA_PLATFORM=xcb");
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string filter = "--gtest_filter=" + test;
  const char* argv[] = {"child", filter.c_str(), "--gtest_also_run_disabled_tests", nullptr};
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, const_cast<char* const*>(argv), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    return "could not start the child";
  }
  std::string output;
  char chunk[4096];
  for (ssize_t got; (got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
    output.append(chunk, static_cast<std::size_t>(got));
  ::close(pipeFds[0]);
  ::waitpid(pid, &status, 0);
  return output;
}

// Runs the child's `test` on a private server under openbox; what it printed, or why it could not run.
inline std::string runChildTestUnderOpenbox(const std::string& test, int& status, int width = 1280,
                                            int height = 800) {
  PrivateXServer server(width, height);
  if (!server.ready()) return server.error();
  const std::string start = std::string("DISPLAY=") + server.display() + " openbox >/dev/null 2>&1 & echo $!";
  FILE* started = ::popen(start.c_str(), "r");
  if (!started) return "openbox did not start";
  int windowManager = 0;
  const bool read = std::fscanf(started, "%d", &windowManager) == 1;
  ::pclose(started);
  if (!read) return "openbox did not start";
  TestXClient x(server.display());
  const auto managed = [&] {
    auto* reply = xcb_get_property_reply(
        x.get(),
        xcb_get_property(x.get(), 0, x.root(), x.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    const bool found = reply && xcb_get_property_value_length(reply) == 4;
    std::free(reply);
    return found;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!managed() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string output = managed() ? runChildTestOn(server.display(), test, status) : "no openbox";
  ::kill(windowManager, SIGTERM);
  ::waitpid(windowManager, nullptr, 0);
  return output;
}

// The child ran its one test and it passed.
inline void expectChildPassed(const std::string& output, int status) {
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

inline bool openboxInstalled() { return std::system("command -v openbox >/dev/null 2>&1") == 0; }

}  // namespace vx::testing
