#include "appmodel/DebounceTimer.h"

#include <gtest/gtest.h>

#include <stop_token>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/ManualMainQueue.h"

namespace vx {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = std::chrono::milliseconds(60'000);

TEST(DebounceTimer, EachArmingRestartsTheWaitAndOnlyTheLastFires) {
  ManualMainQueue main;
  ManualClock clock;
  DebounceTimer timer(clock, main);
  std::stop_source stop;
  int fired = 0;
  int which = 0;
  for (int i = 1; i <= 5; ++i) {
    timer.arm(700ms, stop.get_token(), [&, i] {
      ++fired;
      which = i;
    });
    clock.advance(100ms);
  }
  clock.advance(599ms);
  main.runPending();
  EXPECT_EQ(fired, 0);
  clock.advance(1ms);
  ASSERT_TRUE(main.runUntil([&] { return fired > 0; }, kPatience));
  EXPECT_EQ(which, 5);
  clock.advance(10s);
  main.runPending();
  EXPECT_EQ(fired, 1);
}

TEST(DebounceTimer, ACancelledTokenOrADisarmKeepsTheHandlerFromRunning) {
  ManualMainQueue main;
  ManualClock clock;
  DebounceTimer timer(clock, main);
  std::stop_source cancelled;
  bool ran = false;
  timer.arm(700ms, cancelled.get_token(), [&] { ran = true; });
  clock.advance(700ms);
  // Whether the fire was queued already or is still to come, it does not run.
  cancelled.request_stop();
  std::this_thread::sleep_for(20ms);
  main.runPending();
  EXPECT_FALSE(ran);

  std::stop_source live;
  timer.arm(700ms, live.get_token(), [&] { ran = true; });
  timer.disarm();
  clock.advance(1s);
  std::this_thread::sleep_for(20ms);
  main.runPending();
  EXPECT_FALSE(ran);
}

TEST(DebounceTimer, RunsOnTheHostClock) {
  ManualMainQueue main;
  DebounceTimer timer(hostClock(), main);
  std::stop_source stop;
  bool ran = false;
  timer.arm(5ms, stop.get_token(), [&] { ran = true; });
  EXPECT_TRUE(main.runUntil([&] { return ran; }, kPatience));
}

TEST(DebounceTimer, DestroyingItEndsAWaitAtOnce) {
  ManualMainQueue main;
  ManualClock clock;
  std::stop_source stop;
  bool ran = false;
  {
    DebounceTimer timer(clock, main);
    timer.arm(1h, stop.get_token(), [&] { ran = true; });
    clock.waitForSleepers(1);
  }
  clock.advance(2h);
  main.runPending();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace vx
