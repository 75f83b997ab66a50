#include <gtest/gtest.h>

#include <chrono>

#include "core/Util/Date.h"

namespace vx {
namespace {

TEST(FileDate, TimesADateHoldsAreExactAndOthersStopAtItsEnds) {
  using namespace std::chrono;
  struct Case {
    timespec time;
    Date date;
  };
  const Case cases[] = {
      {{0, 0}, Date{}},
      {{1'800'000'000, 250'000'000}, Date(seconds(1'800'000'000) + milliseconds(250))},
      {{-86'400, 0}, Date(-days(1))},
      // 2262-04-10, just inside what 64-bit nanoseconds count.
      {{9'223'200'000, 999'999'999}, Date(seconds(9'223'200'000) + nanoseconds(999'999'999))},
      // 2286, and far beyond either way.
      {{10'000'000'000, 0}, Date::max()},
      {{std::numeric_limits<time_t>::max(), 999'999'999}, Date::max()},
      {{-10'000'000'000, 0}, Date::min()},
      {{std::numeric_limits<time_t>::min(), 0}, Date::min()},
  };
  for (const Case& c : cases) EXPECT_EQ(fileDate(c.time), c.date) << c.time.tv_sec;
}

}  // namespace
}  // namespace vx
