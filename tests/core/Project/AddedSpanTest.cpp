#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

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

// A new item goes where no other is: the first free stretch from the playhead on that can hold it.
TEST(AddedSpan, AnItemInAFreeStretchKeepsClearOfTheTakenSpans) {
  const std::vector<AddedSpan> two = {{7, 2}, {4, 2.2}};  // 4…6.2 and 7…9, out of order
  const struct {
    const char* name;
    double at;
    std::vector<AddedSpan> taken;
    std::optional<AddedSpan> placed;
  } cases[] = {
      {"nothing taken: as asked", 2, {}, AddedSpan{2, 2}},
      {"in a free stretch long enough", 1, two, AddedSpan{1, 2}},
      {"before a span: moved back so as to end clear of it", 2.5, two, AddedSpan{1.9, 2}},
      {"inside a span: after it", 5, two, AddedSpan{9.1, 0.9}},
      {"the gap after it too short: past the next", 6.5, two, AddedSpan{9.1, 0.9}},
      {"just before a span: after it", 3.95, two, AddedSpan{9.1, 0.9}},
      {"no stretch before the latest start", 9.5, two, std::nullopt},
      {"a broken time starts at the start", std::nan(""), two, AddedSpan{0, 2}},
  };
  for (const auto& c : cases) {
    const auto placed = AddedSpan::inFreeStretch(c.at, 2, 0.8, 10, c.taken, 0.1, 9.4);
    ASSERT_EQ(placed.has_value(), c.placed.has_value()) << c.name;
    if (!placed) continue;
    EXPECT_NEAR(placed->start, c.placed->start, 1e-9) << c.name;
    EXPECT_NEAR(placed->duration, c.placed->duration, 1e-9) << c.name;
  }
  // Nothing free at all.
  const std::vector<AddedSpan> all = {{0, 10}};
  EXPECT_FALSE(AddedSpan::inFreeStretch(3, 2, 0.8, 10, all, 0.1, 9.4));
}

}  // namespace
}  // namespace vx
