#include "platform/dispatch/QueueTimer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/SerialQueue.h"

namespace vx {
namespace {

using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Gives a timer's waiting thread time to act on a clock change, then lets the queue catch up.
void settle(SerialQueue& queue) {
  std::this_thread::sleep_for(20ms);
  queue.sync([] {});
}

TEST(QueueTimerTest, OneShotFiresOnceOnItsQueueWhenTheDelayHasPassed) {
  SerialQueue queue("com.vexmara.test.timer");
  ManualClock clock;
  std::atomic<int> fires{0};
  std::atomic<bool> onQueue{false};
  auto timer = QueueTimer::once(queue, clock, 100ms, [&] {
    onQueue = queue.isCurrent();
    ++fires;
  });
  clock.advance(99ms);
  settle(queue);
  EXPECT_EQ(fires, 0);
  clock.advance(1ms);
  ASSERT_TRUE(eventually([&] { return fires == 1; }));
  EXPECT_TRUE(onQueue);
  clock.advance(1s);
  settle(queue);
  EXPECT_EQ(fires, 1);
}

TEST(QueueTimerTest, RepeatingTimerFiresEveryIntervalAndSkipsFiresItMissed) {
  SerialQueue queue("com.vexmara.test.timer");
  ManualClock clock;
  std::atomic<int> fires{0};
  auto timer = QueueTimer::repeating(queue, clock, 10ms, 10ms, [&] { ++fires; });
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(clock.waitForSleepers());
    clock.advance(10ms);
    ASSERT_TRUE(eventually([&] { return fires == i; })) << i;
  }
  ASSERT_TRUE(clock.waitForSleepers());
  clock.advance(55ms);  // five intervals late: one fire, not a burst of five
  ASSERT_TRUE(eventually([&] { return fires == 4; }));
  settle(queue);
  EXPECT_EQ(fires, 4);
  ASSERT_TRUE(clock.waitForSleepers());
  clock.advance(5ms);  // back on the original grid: 90 ms
  ASSERT_TRUE(eventually([&] { return fires == 5; }));
}

TEST(QueueTimerTest, FiresDueWhileTheQueueIsBusyAreMergedIntoOne) {
  SerialQueue queue("com.vexmara.test.timer");
  ManualClock clock;
  std::atomic<int> fires{0};
  auto timer = QueueTimer::repeating(queue, clock, 10ms, 10ms, [&] { ++fires; });
  std::atomic<bool> release{false};
  queue.async([&] {
    while (!release) std::this_thread::sleep_for(1ms);
  });
  // Each tick is taken in by the timer before the next, so five fires fall due while the queue is busy.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(clock.waitForSleepers());
    clock.advance(10ms);
  }
  ASSERT_TRUE(clock.waitForSleepers());
  release = true;
  settle(queue);
  EXPECT_EQ(fires, 1);
}

TEST(QueueTimerTest, CancelStopsFurtherFiresAlsoFromInsideTheHandlerAndForAFireAlreadyQueued) {
  SerialQueue queue("com.vexmara.test.timer");
  ManualClock clock;
  std::atomic<int> fires{0};
  std::unique_ptr<QueueTimer> timer;
  timer = QueueTimer::repeating(queue, clock, 10ms, 10ms, [&] {
    if (++fires == 2) timer->cancel();
  });
  clock.advance(10ms);
  ASSERT_TRUE(eventually([&] { return fires == 1; }));
  ASSERT_TRUE(clock.waitForSleepers());
  clock.advance(10ms);
  ASSERT_TRUE(eventually([&] { return fires == 2; }));
  EXPECT_TRUE(timer->isCancelled());
  clock.advance(100ms);
  settle(queue);
  EXPECT_EQ(fires, 2);

  // A fire that waits behind a busy queue when the timer is cancelled never runs.
  std::atomic<int> late{0};
  std::atomic<bool> release{false};
  auto other = QueueTimer::once(queue, clock, 10ms, [&] { ++late; });
  queue.async([&] {
    while (!release) std::this_thread::sleep_for(1ms);
  });
  clock.advance(10ms);
  std::this_thread::sleep_for(20ms);
  other.reset();
  release = true;
  settle(queue);
  EXPECT_EQ(late, 0);
}

TEST(QueueTimerTest, RunsOnTheHostClock) {
  SerialQueue queue("com.vexmara.test.timer");
  std::atomic<int> fires{0};
  const auto start = hostClock().now();
  std::chrono::nanoseconds firedAt{};
  auto timer = QueueTimer::repeating(queue, hostClock(), 5ms, 5ms, [&] {
    if (fires == 0) firedAt = hostClock().now();
    ++fires;
  });
  ASSERT_TRUE(eventually([&] { return fires >= 3; }));
  timer.reset();
  queue.sync([] {});
  EXPECT_GE(firedAt - start, 5ms);
}

}  // namespace
}  // namespace vx
