#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Project/AddedSpan.h"

namespace vx {
namespace {

TEST(AddedSpan, AnAddedItemEndsByTheTimelinesEnd) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double at, usual, length, earliest;
    AddedSpan placed;
  } cases[] = {
      {4, 3, 10, 0, {4, 3}},      // room enough: as asked
      {9, 3, 10, 0, {7, 3}},      // moved back to end with the timeline
      {12, 3, 10, 0, {7, 3}},     // a playhead past the end
      {-1, 3, 10, 0, {0, 3}},     // before the start
      {1.5, 3, 2, 0, {0, 2}},     // a timeline shorter than the item
      {0, 3, 0.05, 0, {0, 0.1}},  // never shorter than the shortest item
      {9, 3, 10, 8, {8, 2}},      // not moved back before `earliest`: cut short
      {9, 3, 10, 6, {7, 3}},      // `earliest` far enough back changes nothing
      {5, 3, 0, 0, {5, 3}},       // a timeline without a length
      {nan, 3, 10, 0, {0, 3}},    // a broken time starts at the start
  };
  for (const auto& c : cases)
    EXPECT_EQ(AddedSpan::placed(c.at, c.usual, c.length, c.earliest), c.placed)
        << c.at << " " << c.usual << " " << c.length << " " << c.earliest;
}

TEST(AddedSpan, AnItemReachingTheEndKeepsItsShortestLength) {
  EXPECT_EQ(AddedSpan::reachingEnd(10, 60, 1), (AddedSpan{10, 50}));
  EXPECT_EQ(AddedSpan::reachingEnd(59.5, 60, 1), (AddedSpan{59, 1}));
  EXPECT_EQ(AddedSpan::reachingEnd(70, 60, 1), (AddedSpan{59, 1}));
  EXPECT_EQ(AddedSpan::reachingEnd(0.2, 0.5, 1), (AddedSpan{0, 0.5}));
}

}  // namespace
}  // namespace vx
