#include "platform/dispatch/ThreadPriority.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace vx {
namespace {

// Each case on a thread of its own, since a nice value raised cannot be taken back.
int niceAfter(int first, int then) {
  int nice = 0;
  std::jthread([&] {
    ThreadPriority::lowerCallingThread(first);
    ThreadPriority::lowerCallingThread(then);
    nice = ThreadPriority::callingThreadNice();
  }).join();
  return nice;
}

TEST(ThreadPriority, LowersTheCallingThreadUpToTheLowestPriorityAndNeverRaisesIt) {
  const int base = ThreadPriority::callingThreadNice();
  struct Case {
    int first, then, expected;
  };
  for (const Case c : {Case{10, 0, base + 10}, Case{5, 5, base + 10}, Case{10, -10, base + 10},
                       Case{-5, 0, base}, Case{15, 15, 19}}) {
    EXPECT_EQ(niceAfter(c.first, c.then), std::min(c.expected, 19)) << c.first << " then " << c.then;
  }
  EXPECT_EQ(ThreadPriority::callingThreadNice(), base) << "the other threads keep theirs";
}

TEST(ThreadPriority, BackgroundWorkRunsLoweredWithTheThreadsItMakesAndTheCallerKeepsItsOwn) {
  const int base = ThreadPriority::callingThreadNice();
  const auto [worker, made] = ThreadPriority::runInBackground([] {
    int inherited = 0;
    std::jthread([&] { inherited = ThreadPriority::callingThreadNice(); }).join();
    return std::pair(ThreadPriority::callingThreadNice(), inherited);
  });
  const int background = std::min(base + ThreadPriority::kBackgroundSteps, 19);
  EXPECT_EQ(worker, background);
  EXPECT_EQ(made, background);
  EXPECT_EQ(ThreadPriority::callingThreadNice(), base);
  EXPECT_THROW(ThreadPriority::runInBackground([]() -> int { throw std::runtime_error("no"); }),
               std::runtime_error)
      << "what the work throws reaches the caller";
}

}  // namespace
}  // namespace vx
