#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/Home/Relaunch.h"
#include "support/SyntheticMedia.h"

extern char** environ;

namespace vx::RelaunchTests {

namespace fs = std::filesystem;

// A stand-in for the application in a folder whose name holds spaces, quotes and shell syntax: it
// notes that it ran and whether the process it replaced was still there.
class Relaunching : public ::testing::Test {
 protected:
  fs::path root = testing::makeTestFolder("relaunch");
  fs::path folder = root / "it's a \"quoted\" $(touch pwned) `dir` ; here";
  fs::path program = folder / "vexmara relaunched";
  fs::path marker = root / "ran";

  void SetUp() override {
    fs::create_directories(folder);
    std::ofstream(program) << "#!/bin/sh\necho started >> '" << marker.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // A process standing for the running application.
  static pid_t startSleeper() {
    const char* argv[] = {"/bin/sleep", "60", nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, "/bin/sleep", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
    return pid;
  }
  bool waitForMarker() const {
    for (int i = 0; i < 600; ++i) {
      if (fs::exists(marker)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  std::string markerText() const {
    std::ifstream in(marker);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(Relaunching, TheProgramStartsOnceAfterTheOldProcessHasGoneWhateverItsPathHolds) {
  const pid_t old = startSleeper();
  const auto shell = Relaunch::start(program.string(), old);
  ASSERT_TRUE(shell) << shell.error().message();
  // Long past the 0.6 s: still waiting, since the old process runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_FALSE(fs::exists(marker));
  ASSERT_EQ(kill(old, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(old, &status, 0), old);
  ASSERT_TRUE(waitForMarker());
  int shellStatus = 0;
  ASSERT_EQ(waitpid(*shell, &shellStatus, 0), *shell);
  EXPECT_TRUE(WIFEXITED(shellStatus) && WEXITSTATUS(shellStatus) == 0);
  EXPECT_EQ(markerText(), "started\n") << "exactly one start";
  EXPECT_FALSE(fs::exists(folder / "pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(Relaunching, AProcessThatHasEndedButIsNotCollectedYetCountsAsGone) {
  const pid_t old = startSleeper();
  const auto shell = Relaunch::start(program.string(), old);
  ASSERT_TRUE(shell);
  ASSERT_EQ(kill(old, SIGKILL), 0);
  // Not collected until the new one has started.
  ASSERT_TRUE(waitForMarker());
  int status = 0;
  EXPECT_EQ(waitpid(old, &status, 0), old);
  EXPECT_EQ(waitpid(*shell, &status, 0), *shell);
}

TEST(Relaunch, TheRunningProgramIsFoundThroughProc) {
  const auto own = Relaunch::ownProgram();
  ASSERT_TRUE(own);
  EXPECT_TRUE(fs::equivalent(*own, "/proc/self/exe"));
}

}  // namespace vx::RelaunchTests
