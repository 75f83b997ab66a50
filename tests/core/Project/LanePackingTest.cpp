#include <gtest/gtest.h>

#include <vector>

#include "core/Project/LanePacking.h"

namespace vx {
namespace {

using LanePacking::Span;

const UUID kMoving = *UUID::fromString("00000000-0000-4000-8000-000000000001");
const UUID kOther = *UUID::fromString("00000000-0000-4000-8000-000000000002");
const UUID kThird = *UUID::fromString("00000000-0000-4000-8000-000000000003");

TEST(LanePacking, ResolvesADragToTheNearestFreePlace) {
  struct Case {
    const char* name;
    std::vector<Span> lane;
    double desired;
    double duration;
    double gap;
    double expected;
  };
  const Case cases[] = {
      {"alone", {{kMoving, 1, 1}}, 3.5, 1, 0.02, 3.5},
      {"alone, before the start", {{kMoving, 1, 1}}, -2, 1, 0.02, 0},
      {"alone, past the limit", {{kMoving, 1, 1}}, 9.5, 1, 0.02, 9},
      {"before would leave the timeline", {{kMoving, 5, 1}, {kOther, 0, 2}}, 1.5, 1, 0.02, 2.02},
      {"before is nearer", {{kMoving, 8, 1}, {kOther, 4, 2}}, 4.2, 1, 0.02, 2.98},
      {"after is nearer", {{kMoving, 8, 1}, {kOther, 4, 2}}, 5.2, 1, 0.02, 6.02},
      {"a tie goes to before", {{kMoving, 8, 1}, {kOther, 4, 2}}, 4.5, 1, 0, 3},
      {"neither is free: stays", {{kOther, 0, 2}, {kThird, 2.5, 2.5}, {kMoving, 7, 1}}, 2, 1, 0.02, 7},
      {"neither is free and not in the lane", {{kOther, 0, 2}, {kThird, 2.5, 2.5}}, 2, 1, 0.02, 2},
      {"exactly the gap apart", {{kMoving, 8, 1}, {kOther, 0, 2.98}}, 3, 1, 0.02, 3},
      {"after past the limit is not examined", {{kMoving, 1, 1}, {kOther, 8.5, 1}}, 8.8, 1, 0.02, 7.48},
      {"longer than the limit", {{kMoving, 0, 12}, {kOther, 3, 1}}, 4, 12, 0.02, 0},
      // The lane's other items are searched in order of start, whatever their order in the lane.
      {"unsorted lane", {{kThird, 6, 1}, {kMoving, 9, 1}, {kOther, 3, 1}}, 3.5, 1, 0.02, 4.02},
      {"only before is free at the end", {{kMoving, 5, 1}, {kOther, 8, 1.5}}, 12, 1, 0.02, 6.98},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(LanePacking::resolve(c.desired, c.duration, kMoving, c.lane, 10, c.gap), c.expected, 1e-9)
        << c.name;
  }
}

TEST(LanePacking, OverlapAllowsTheGap) {
  const std::vector<Span> spans = {{kOther, 4.9, 1.1}, {kMoving, 0, 5}};
  EXPECT_TRUE(LanePacking::hasOverlap(spans, 0));
  EXPECT_FALSE(LanePacking::hasOverlap(spans, 0.2));
  EXPECT_FALSE(LanePacking::hasOverlap({}, 0));
  EXPECT_FALSE(LanePacking::hasOverlap(std::vector<Span>{{kOther, 0, 100}}, 0));
  // Touching is no overlap; only neighbours in order of start are compared.
  EXPECT_FALSE(LanePacking::hasOverlap(std::vector<Span>{{kOther, 0, 2}, {kThird, 2, 1}}, 0));
  EXPECT_TRUE(
      LanePacking::hasOverlap(std::vector<Span>{{kOther, 5, 1}, {kThird, 0, 10}, {kMoving, 20, 1}}, 0));
}

}  // namespace
}  // namespace vx
