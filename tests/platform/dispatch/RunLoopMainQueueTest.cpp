#include "platform/dispatch/RunLoopMainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vx {
namespace {

TEST(RunLoopMainQueueTest, TheThreadInRunRunsEveryTaskInOrderUntilQuit) {
  RunLoopMainQueue main;
  std::vector<int> seen;
  std::atomic<bool> allOnLoop = true;
  std::thread::id loopThread;
  std::jthread loop([&] {
    loopThread = std::this_thread::get_id();
    main.run();
  });
  {
    std::jthread first([&] {
      for (int i = 0; i < 50; ++i) main.async([&, i] {
        allOnLoop = allOnLoop && main.isCurrent() && std::this_thread::get_id() == loopThread;
        seen.push_back(i);
      });
    });
  }
  // A task may queue more and end the loop; the task queued after quit() waits for the next run().
  main.async([&] {
    main.async([&] { seen.push_back(50); });
    main.async([&] { main.quit(); });
    main.async([&] { seen.push_back(99); });
  });
  loop.join();
  EXPECT_FALSE(main.isCurrent());
  EXPECT_TRUE(allOnLoop);
  ASSERT_EQ(seen.size(), 51u);
  for (int i = 0; i <= 50; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);

  EXPECT_EQ(main.runPending(), 1u);
  EXPECT_TRUE(main.isCurrent());
  EXPECT_EQ(seen.back(), 99);
}

TEST(RunLoopMainQueueTest, AQuitBeforeRunEndsTheNextRunAtOnce) {
  RunLoopMainQueue main;
  main.quit();
  bool ran = false;
  main.async([&] { ran = true; });
  main.run();
  EXPECT_FALSE(ran);
  std::jthread later([&] { main.async([&] { main.quit(); }); });
  main.run();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace vx
