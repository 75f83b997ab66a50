#include "platform/dispatch/SerialQueue.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace vx {
namespace {

TEST(SerialQueueTest, RunsTasksOneAtATimeInQueuedOrder) {
  SerialQueue queue("com.vexmara.test.order");
  std::vector<int> seen;
  std::atomic<int> running{0};
  bool overlapped = false;
  for (int i = 0; i < 500; ++i) {
    queue.async([&, i] {
      if (running.fetch_add(1) != 0) overlapped = true;
      seen.push_back(i);
      running.fetch_sub(1);
    });
  }
  queue.sync([] {});
  ASSERT_EQ(seen.size(), 500u);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_FALSE(overlapped);
}

TEST(SerialQueueTest, SyncWaitsForEarlierTasksAndRunsInlineFromItsOwnQueue) {
  SerialQueue queue("com.vexmara.test.sync");
  std::vector<int> seen;
  queue.async([&] { seen.push_back(1); });
  bool onQueue = false;
  queue.sync([&] {
    seen.push_back(2);
    onQueue = queue.isCurrent();
    queue.sync([&] { seen.push_back(3); });  // would wait for itself if it queued
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(onQueue);
  EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueueTest, DestructionRunsWhatIsStillQueuedIncludingWorkQueuedByIt) {
  std::vector<int> seen;
  {
    SerialQueue queue("com.vexmara.test.drain");
    queue.async([&] {
      usleep(20'000);
      seen.push_back(1);
      queue.async([&] { seen.push_back(3); });
    });
    queue.async([&] { seen.push_back(2); });
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(SerialQueueTest, MayBeDestroyedFromItsOwnTaskAndStillRunsWhatWasQueued) {
  auto queue = std::make_unique<SerialQueue>("com.vexmara.test.self");
  std::atomic<int> ran{0};
  std::atomic<bool> queued{false}, later{false};
  SerialQueue* raw = queue.get();
  std::shared_ptr<SerialQueue> owner(std::move(queue));
  raw->async([&ran, &queued, owner = std::move(owner)]() mutable {
    while (!queued) usleep(1000);
    ++ran;
    owner.reset();  // the last owner lets go on the queue's own thread
  });
  raw->async([&] { later = true; });
  queued = true;  // the queue may be gone from here on
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!later && std::chrono::steady_clock::now() < until) usleep(1000);
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(later);
}

TEST(SerialQueueTest, ReleasesWhatATaskCapturedOnceItHasRun) {
  SerialQueue queue("com.vexmara.test.release");
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  queue.async([held = std::move(held)] {});
  queue.sync([] {});
  EXPECT_TRUE(watch.expired());
}

TEST(SerialQueueTest, WorkerIsNamedAfterTheLabelAndLowPriorityRaisesOnlyItsNiceValue) {
  SerialQueue queue("com.vexmara.capture.checkpoint", QueuePriority::utility);
  char name[32] = {};
  int workerNice = 0;
  queue.sync([&] {
    pthread_getname_np(pthread_self(), name, sizeof name);
    workerNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  });
  EXPECT_STREQ(name, "capture.checkpo");
  EXPECT_EQ(queue.label(), "com.vexmara.capture.checkpoint");
  EXPECT_GT(workerNice, getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
}

}  // namespace
}  // namespace vx
