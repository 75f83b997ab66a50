#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Util/DetachedSpawn.h"
#include "tests/core/Project/WallpaperFiles.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

using namespace std::chrono_literals;

// A started program, ended and reaped whatever the test's outcome.
struct RunningChild {
  pid_t pid;
  ~RunningChild() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A signal set of /proc/<pid>/status ("SigBlk", "SigIgn"), less glibc's two reserved signals (32,
// 33): its posix_spawn leaves them ignored and its start-up unblocks them, no program can use them,
// and a glibc program takes them back as it starts.
std::uint64_t signalSet(const fs::path& proc, const std::string& name) {
  std::uint64_t reserved = 0;
  for (int signal = 32; signal < SIGRTMIN; ++signal) reserved |= std::uint64_t{1} << (signal - 1);
  std::istringstream lines(readFile(proc / "status"));
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(name + ":"))
      return std::stoull(line.substr(name.size() + 1), nullptr, 16) & ~reserved;
  }
  ADD_FAILURE() << name << " missing from " << proc / "status";
  return 0;
}

// The test holds what a caller would rather not hand on: an open pipe, a blocked signal and an
// ignored one.
class DetachedSpawnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(leaked_), 0);
    ::pthread_sigmask(SIG_SETMASK, nullptr, &savedMask_);
    ::sigaction(SIGPIPE, nullptr, &savedPipe_);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, nullptr), 0);
    ::signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    ::sigaction(SIGPIPE, &savedPipe_, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
    ::close(leaked_[0]);
    ::close(leaked_[1]);
  }

  int leaked_[2] = {-1, -1};
  sigset_t savedMask_;
  struct sigaction savedPipe_;
};

TEST_F(DetachedSpawnTest, TheProgramHasOnlyDevNullOpenAndASessionOfItsOwn) {
  const testing::ScratchFolder scratch;
  // The shell signs in, then waits on sleep with nothing of its own open, for the test to look at
  // it. (Were sleep its last command, the shell would become sleep and the test might catch its
  // loader with a library open.)
  const std::vector<std::string> argv{"sh", "-c", "touch \"$1/ready\"; sleep 30; exit", "sh",
                                      scratch.path().string()};
  const auto started = DetachedSpawn::start("/bin/sh", argv);
  ASSERT_TRUE(started) << started.error().message();
  const RunningChild child{*started};
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!fs::exists(scratch.path() / "ready") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(fs::exists(scratch.path() / "ready"));
  const fs::path proc = "/proc/" + std::to_string(child.pid);

  std::set<std::string> descriptors;
  for (const auto& entry : fs::directory_iterator(proc / "fd")) {
    descriptors.insert(entry.path().filename().string());
    EXPECT_EQ(fs::read_symlink(entry.path()).string(), "/dev/null") << entry.path();
  }
  EXPECT_EQ(descriptors, (std::set<std::string>{"0", "1", "2"}));

  // Its session id is its process id.
  const std::string stat = readFile(proc / "stat");
  std::istringstream afterName(stat.substr(stat.rfind(')') + 1));
  std::string state, parent, group, session;
  afterName >> state >> parent >> group >> session;
  EXPECT_EQ(session, std::to_string(child.pid));
}

TEST_F(DetachedSpawnTest, TheProgramStartsWithNoSignalBlockedOrIgnored) {
  // sleep itself, not a shell: a shell clears its mask as it starts. Both sets are fixed when the
  // program is executed, which posix_spawn has done by the time it returns.
  const std::vector<std::string> argv{"sleep", "30"};
  const auto started = DetachedSpawn::start("/bin/sleep", argv);
  ASSERT_TRUE(started) << started.error().message();
  const RunningChild child{*started};
  const fs::path proc = "/proc/" + std::to_string(child.pid);
  EXPECT_EQ(signalSet(proc, "SigBlk"), 0u);
  EXPECT_EQ(signalSet(proc, "SigIgn"), 0u);
}

TEST(DetachedSpawnErrorTest, ReportsWhyAProgramCouldNotBeStarted) {
  struct Case {
    std::string program;
    DetachedSpawnError error;
  };
  const Case cases[] = {
      // Relative paths are refused rather than searched for or taken from the current folder.
      {"sleep", {DetachedSpawnError::Kind::relativePath, EINVAL}},
      {"bin/sleep", {DetachedSpawnError::Kind::relativePath, EINVAL}},
      {"/nonexistent/vexmara-program", {DetachedSpawnError::Kind::startFailed, ENOENT}},
      {"/etc/passwd", {DetachedSpawnError::Kind::startFailed, EACCES}},
  };
  for (const auto& c : cases) {
    const auto started = DetachedSpawn::start(c.program, {});
    ASSERT_FALSE(started) << c.program;
    EXPECT_EQ(started.error(), c.error) << c.program;
  }
  EXPECT_EQ(DetachedSpawn::start("/nonexistent/vexmara-program", {}).error().message(),
            "No such file or directory");
}

}  // namespace
}  // namespace vx
