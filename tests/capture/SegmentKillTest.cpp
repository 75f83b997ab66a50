// A recording process killed in the middle of a segment: what finished is listed and readable.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "capture/SegmentWriter.h"
#include "platform/dispatch/Clock.h"
#include "support/MovieProbe.h"
#include "support/SyntheticMedia.h"

extern char** environ;

namespace vx {
namespace {

namespace fs = std::filesystem;
constexpr const char* kFolderVariable = "VEXMARA_SEGMENT_KILL_FOLDER";
constexpr double kSegmentSeconds = 0.4;

// The child's half: records at 30 fps on the host clock until it is killed. Disabled: the test
// below runs it in a process of its own.
TEST(SegmentWriterKillTest, DISABLED_ChildRecordsUntilKilled) {
  const char* folder = std::getenv(kFolderVariable);
  ASSERT_TRUE(folder) << "run by AKillInTheMiddleOfASegmentLeavesTheFinishedOnesReadable";
  auto writer = SegmentWriter::create(folder, UUID::random(), 64, 48, 30, true, kSegmentSeconds);
  ASSERT_TRUE(writer);
  for (int i = 0;; ++i) {
    const double now = hostClock().seconds();
    (void)(*writer)->append(testing::frameAt(testing::greyFrame(64, 48, 100, i), now, 1 / 30.0));
    (*writer)->append(testing::audioAt(testing::tone(1 / 30.0), now));
    std::this_thread::sleep_for(std::chrono::milliseconds(33));
  }
}

TEST(SegmentWriterKillTest, AKillInTheMiddleOfASegmentLeavesTheFinishedOnesReadable) {
  const fs::path folder = testing::makeTestFolder("killed") / "recording";
  const std::string variable = std::string(kFolderVariable) + "=" + folder.string();
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(const_cast<char*>(variable.c_str()));
  env.push_back(nullptr);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=SegmentWriterKillTest.DISABLED_ChildRecordsUntilKilled";
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, self.c_str(), &quiet, nullptr, argv, env.data()), 0);
  posix_spawn_file_actions_destroy(&quiet);

  // Wait for two finished segments, then kill it part way into the next one.
  const fs::path manifestFile = folder / "manifest.json";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    auto m = SegmentWriter::Manifest::load(manifestFile);
    if (m && m->segments.size() >= 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(kSegmentSeconds * 500)));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  const auto manifest = SegmentWriter::Manifest::load(manifestFile);
  ASSERT_TRUE(manifest);
  EXPECT_FALSE(manifest->isComplete);
  ASSERT_GE(manifest->segments.size(), 2u);
  std::vector<fs::path> files;
  double listed = 0;
  for (const auto& segment : manifest->segments) {
    files.push_back(folder / segment.fileName);
    listed += segment.duration;
    const auto movie = testing::probeMovie(files.back());
    ASSERT_TRUE(movie && movie->video()) << segment.fileName;
    // How many frames the child had time for depends on the machine; every segment holds some.
    EXPECT_GE(movie->video()->packets, 1);
    EXPECT_NEAR(movie->video()->duration, segment.duration, 1e-3);
  }
  // The segment that was being written is not listed.
  const std::string next = SegmentWriter::segmentFileName(manifest->segments.back().index + 1);
  EXPECT_TRUE(fs::exists(folder / next));

  const fs::path joined = folder / "recording.mov";
  ASSERT_TRUE(SegmentWriter::join(files, joined));
  const auto movie = testing::probeMovie(joined);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_NEAR(movie->video()->duration, listed, 1e-2);
  fs::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace vx
