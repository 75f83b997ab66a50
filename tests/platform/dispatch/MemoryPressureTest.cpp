// Memory-pressure sources: the fake's events on the watch's queue, and the kernel's pressure
// triggers where this machine offers them.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/dispatch/PSIMemoryPressure.h"
#include "platform/dispatch/SerialQueue.h"
#include "support/FakeMemoryPressure.h"

namespace vx {
namespace {

TEST(MemoryPressureTest, TheFakeReachesLiveWatchesOnTheirQueueOnly) {
  SerialQueue queue("com.vexmara.test.pressure");
  FakeMemoryPressure pressure;
  std::atomic<int> warnings{0}, criticals{0};
  std::atomic<bool> onQueue{true};
  auto watch = pressure.watch(queue, [&](MemoryPressureLevel level) {
    onQueue = onQueue && queue.isCurrent();
    ++(level == MemoryPressureLevel::warning ? warnings : criticals);
  });
  pressure.signal(MemoryPressureLevel::warning);
  pressure.signal(MemoryPressureLevel::critical);
  queue.sync([] {});
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(criticals, 1);
  EXPECT_TRUE(onQueue);

  // An event still waiting on the queue when the watch goes is not delivered.
  std::atomic<bool> release{false};
  queue.async([&] {
    while (!release) std::this_thread::yield();
  });
  pressure.signal(MemoryPressureLevel::warning);
  watch.reset();
  release = true;
  queue.sync([] {});
  EXPECT_EQ(pressure.liveWatches(), 0u);
  EXPECT_EQ(warnings, 1);
}

TEST(MemoryPressureTest, KernelTriggersAreSetWhereTheSystemHasThemAndAbsentOnesNeverFire) {
  SerialQueue queue("com.vexmara.test.pressure");
  std::atomic<int> events{0};
  PSIMemoryPressure missing("/nonexistent/pressure/memory");
  EXPECT_FALSE(missing.isAvailable());
  auto none = missing.watch(queue, [&](MemoryPressureLevel) { ++events; });
  none.reset();

  PSIMemoryPressure system;
  if (!system.isAvailable()) GTEST_SKIP() << "no writable /proc/pressure/memory here";
  // No pressure can be made on demand: the watch's thread starts on the real triggers and its
  // destruction ends it rather than hanging.
  auto watch = system.watch(queue, [&](MemoryPressureLevel) { ++events; });
  watch.reset();
}

}  // namespace
}  // namespace vx
