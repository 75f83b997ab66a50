// An export beside a recording on an X server of its own: the export's threads run at the background
// priority, read back from /proc as the real exporter runs, while the main thread and the threads of
// a recording started beside it keep theirs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "XvfbRecordingSession.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/RecordingRoad.h"
#include "platform/dispatch/ThreadPriority.h"

namespace vx {
namespace ExportPriorityTests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct SeenThread {
  std::string name;
  int lowestNice = 99;
  int highestNice = -99;
};

// Every thread of this process seen while it runs, with the nice values it was seen at, read from
// /proc/self/task/<tid>/stat every few milliseconds.
class ThreadWatch {
 public:
  ThreadWatch() {
    sampler_ = std::jthread([this](std::stop_token stop) {
      while (!stop.stop_requested()) {
        sample();
        std::this_thread::sleep_for(5ms);
      }
    });
  }
  std::map<int, SeenThread> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  void sample() {
    // A thread may end while its folder or its file is read ("No such process"): the throwing forms of
    // both would end the sampler's thread and the test program with it.
    std::error_code error;
    for (fs::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error)) {
      const fs::directory_entry& task = *it;
      std::string stat;
      try {
        std::ifstream file(task.path() / "stat");
        stat.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      } catch (const std::ios_base::failure&) {
        continue;  // the thread ended while its file was read
      }
      const auto open = stat.find('(');
      const auto close = stat.rfind(')');
      if (open == std::string::npos || close == std::string::npos) continue;  // the thread ended
      // After the name: state, then fifteen more fields before the nice value.
      std::istringstream rest(stat.substr(close + 1));
      std::string field;
      for (int i = 0; i < 17 && rest >> field; ++i) {
      }
      if (!rest) continue;
      const int tid = std::stoi(task.path().filename().string());
      const int nice = std::stoi(field);
      std::lock_guard lock(mutex_);
      SeenThread& thread = seen_[tid];
      thread.name = stat.substr(open + 1, close - open - 1);
      thread.lowestNice = std::min(thread.lowestNice, nice);
      thread.highestNice = std::max(thread.highestNice, nice);
    }
  }

  std::mutex mutex_;
  std::map<int, SeenThread> seen_;
  std::jthread sampler_;
};

bool isExportThread(const std::string& name) { return name.starts_with("export."); }
bool isRecordingThread(const std::string& name) {
  return name.starts_with("capture.") || name.starts_with("segments") || name.starts_with("model.recordi");
}

TEST(AppModelExportPriorityXvfbTest, AnExportRunsAtTheBackgroundPriorityBesideARecordingThatKeepsItsOwn) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  testing::XvfbRecordingSession session("export-priority");
  AppModel& m = session.makeModel();
  m.recordingRoad().recordConfig.modify([](RecordSettings& s) {
    s.countdown = 0;
    s.fps = 30;
    s.maxDimension = 320;
    s.capturesMicrophone = false;
    s.capturesCamera = false;
    s.mode = DemoMode::website;
  });
  ASSERT_TRUE(session.record(3s)) << m.messages().errorMessage.get().value_or("");
  ASSERT_TRUE(m.document().project.get() && m.document().package.get());

  const int base = ThreadPriority::callingThreadNice();
  // Run at a nice value this high, the recording's utility threads would reach the export's.
  if (base + ThreadPriority::kBackgroundSteps > 19) GTEST_SKIP() << "the tests run at nice " << base;
  const int background = base + ThreadPriority::kBackgroundSteps;
  ExportSettings settings = m.document().project->value().export_;
  settings.size = Size2{640, 360};
  settings.fps = 30;
  settings.container = ExportContainer::mp4;
  settings.codec = VideoCodecChoice::h264;
  const fs::path movie = session.home.root() / "beside.mp4";
  bool exported = false;
  ThreadWatch watch;
  // The export starts once the second recording runs, so that both make their threads side by side.
  ASSERT_TRUE(session.record(3s, [&] { m.exporting().export_(settings, movie, [&] { exported = true; }); }))
      << m.messages().errorMessage.get().value_or("");
  ASSERT_TRUE(session.mainQueue.runUntil([&] { return exported; }, 600s));
  EXPECT_EQ(m.exporting().exportedURL.get(), movie) << m.messages().errorMessage.get().value_or("");

  const std::map<int, SeenThread> seen = watch.seen();
  int exportThreads = 0, recordingThreads = 0;
  for (const auto& [tid, thread] : seen) {
    if (isExportThread(thread.name)) {
      ++exportThreads;
      EXPECT_EQ(thread.lowestNice, background) << thread.name << " (" << tid << ")";
    } else if (isRecordingThread(thread.name)) {
      ++recordingThreads;
      EXPECT_LT(thread.highestNice, background) << thread.name << " (" << tid << ") is the recording's";
    }
  }
  EXPECT_GE(exportThreads, 3) << "the render, decode and read-back threads at least";
  EXPECT_GT(recordingThreads, 0);
  const auto main = seen.find(static_cast<int>(getpid()));
  ASSERT_NE(main, seen.end());
  EXPECT_EQ(main->second.lowestNice, base);
  EXPECT_EQ(main->second.highestNice, base);
  EXPECT_EQ(ThreadPriority::callingThreadNice(), base);
}

}  // namespace ExportPriorityTests
}  // namespace vx
