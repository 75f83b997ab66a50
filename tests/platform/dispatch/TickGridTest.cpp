#include "platform/dispatch/TickGrid.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using namespace std::chrono_literals;

TEST(TickGridTest, NextTickKeepsTheGridAndSkipsTicksThatFellDueMeanwhile) {
  struct Case {
    std::chrono::nanoseconds previous, now, expected;
  };
  // Interval 10 ms throughout.
  const Case cases[] = {
      {10ms, 12ms, 20ms},  // on time
      {10ms, 20ms, 30ms},  // the next tick fell due while the last one ran: skipped
      {10ms, 21ms, 30ms},  // one tick missed
      {10ms, 30ms, 40ms},  // two missed
      {10ms, 85ms, 90ms},  // many missed: no burst, back on the grid
      {10ms, 5ms, 20ms},   // a clock read before the tick ran
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TickGrid::next(c.previous, 10ms, c.now), c.expected)
        << c.previous.count() << " " << c.now.count();
  }
}

}  // namespace
}  // namespace vx
