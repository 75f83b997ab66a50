#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Project/MicLevels.h"

namespace vx {
namespace {

TEST(MicLevels, AlignedShiftsByWholeBucketsRoundedAwayFromZero) {
  const std::vector<float> levels = {0.1f, 0.2f, 0.3f};
  struct Case {
    double offset;
    std::vector<float> expected;
  };
  for (const Case& c : {
           Case{0.25, {0, 0, 0, 0.1f, 0.2f, 0.3f}},  // 2.5 buckets go to 3
           Case{0.05, {0, 0.1f, 0.2f, 0.3f}},        // half a bucket goes to 1
           Case{0.04, levels},
           Case{0, levels},
           Case{-0.04, levels},
           Case{-0.14, {0.2f, 0.3f}},
           Case{-0.25, {}},  // −2.5 goes to −3: every reading dropped
           Case{-0.5, {}},
       }) {
    EXPECT_EQ(MicLevels::aligned(levels, c.offset, 0.1), c.expected) << c.offset;
  }
  EXPECT_EQ(MicLevels::aligned({}, 0.3, 0.1), (std::vector<float>{0, 0, 0}));
  EXPECT_TRUE(MicLevels::aligned({}, -0.3, 0.1).empty());
  // Offsets and buckets that make no whole shift leave the readings as they are.
  for (auto [offset, bucket] :
       {std::pair{NAN, 0.1}, {INFINITY, 0.1}, {0.3, 0.0}, {0.3, -0.1}, {1e300, 1e-300}}) {
    EXPECT_EQ(MicLevels::aligned(levels, offset, bucket), levels) << offset << " / " << bucket;
  }
}

}  // namespace
}  // namespace vx
