#include "platform/dispatch/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/dispatch/CountingGroup.h"

namespace vx {
namespace {

using namespace std::chrono_literals;

TEST(ManualMainQueueTest, RunsTasksFromOtherThreadsOnTheTestThreadInOrder) {
  ManualMainQueue main;
  std::vector<int> seen;
  bool allOnMain = true;
  std::jthread worker([&] {
    for (int i = 0; i < 3; ++i) {
      main.async([&, i] {
        allOnMain = allOnMain && main.isCurrent();
        seen.push_back(i);
        if (i == 2) main.async([&] { seen.push_back(3); });
      });
    }
  });
  EXPECT_TRUE(main.runUntil([&] { return seen.size() == 4; }, 5s));
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(allOnMain);
  EXPECT_EQ(main.runPending(), 0u);
}

TEST(ManualMainQueueTest, RunUntilGivesUpAfterTheTimeoutAndRunPendingRunsOnlyWhatIsThere) {
  ManualMainQueue main;
  EXPECT_FALSE(main.runUntil([] { return false; }, 20ms));
  int ran = 0;
  main.async([&] { ++ran; });
  main.async([&] { ++ran; });
  EXPECT_EQ(main.pendingCount(), 2u);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(main.runPending(), 2u);
  EXPECT_EQ(ran, 2);
}

// A condition met on another thread that posts nothing is seen while waiting, not at the timeout.
TEST(ManualMainQueueTest, RunUntilSeesAConditionMetWithoutAPostedTask) {
  ManualMainQueue main;
  std::atomic<bool> met{false};
  std::thread other([&] {
    std::this_thread::sleep_for(20ms);
    met = true;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(main.runUntil([&] { return met.load(); }, 120s));
  other.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 60s) << "waited for the timeout";
}

TEST(CountingGroupTest, WaitEndsWhenEveryEnterHasLeftOrWhenTheTimeRunsOut) {
  CountingGroup group;
  EXPECT_TRUE(group.waitFor(0ms));
  group.enter();
  group.enter();
  EXPECT_FALSE(group.waitFor(10ms));
  std::jthread leaver([&] {
    std::this_thread::sleep_for(10ms);
    group.leave();
    group.leave();
  });
  EXPECT_TRUE(group.waitFor(5s));
}

}  // namespace
}  // namespace vx
