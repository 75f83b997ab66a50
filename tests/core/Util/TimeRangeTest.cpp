#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "core/Util/JSONCoding.h"
#include "core/Util/TimeRange.h"

namespace vx::TimeRangeTests {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TimeRange, MakingANegativeOrUndefinedDurationGivesZero) {
  EXPECT_EQ(TimeRange::make(1, -3), (TimeRange{1, 0}));
  EXPECT_EQ(TimeRange::make(1, kNaN), (TimeRange{1, 0}));
  EXPECT_EQ(TimeRange::make(1, 2.5), (TimeRange{1, 2.5}));
  EXPECT_EQ(TimeRange::zero(), (TimeRange{0, 0}));
  EXPECT_EQ(TimeRange::make(1, 2.5).end(), 3.5);
}

TEST(TimeRange, ContainsIncludesTheStartOnly) {
  const TimeRange r{1, 2};
  const struct {
    double t;
    bool inside;
  } cases[] = {{0.999, false}, {1, true}, {2.999, true}, {3, false}, {kNaN, false}};
  for (const auto& c : cases) EXPECT_EQ(r.contains(c.t), c.inside) << c.t;
  EXPECT_FALSE(TimeRange::zero().contains(0));
}

TEST(TimeRange, IntersectsOnlyWhenOverlapping) {
  const struct {
    TimeRange a, b;
    bool meet;
  } cases[] = {
      {{0, 2}, {2, 1}, false},   // touching
      {{0, 2}, {1.5, 1}, true},  // overlapping
      {{0, 2}, {0.5, 0}, true},  // empty range strictly inside
      {{0, 2}, {0, 0}, false},   // empty range at the start
      {{0, 1}, {5, 1}, false},   // disjoint
      {{0, 10}, {2, 3}, true},   // nested
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.intersects(c.b), c.meet) << c.a.start << "+" << c.a.duration << " / " << c.b.start;
    EXPECT_EQ(c.b.intersects(c.a), c.meet) << "reversed";
  }
}

TEST(TimeRange, ProgressIsLimitedAndStepsForAnEmptyRange) {
  const TimeRange r{1, 2};
  EXPECT_EQ(r.progress(0), 0);
  EXPECT_EQ(r.progress(2), 0.5);
  EXPECT_EQ(r.progress(4), 1);
  const TimeRange empty{1, 0};
  EXPECT_EQ(empty.progress(0.5), 0);
  EXPECT_EQ(empty.progress(1), 1);
  EXPECT_EQ(empty.progress(7), 1);
  // A stored negative duration behaves as an empty range.
  EXPECT_EQ((TimeRange{1, -3}).progress(0.5), 0);
}

TEST(TimeRange, UnionCoversBothAndTheGap) {
  EXPECT_EQ((TimeRange{0, 2}).unionWith({2, 1}), (TimeRange{0, 3}));
  EXPECT_EQ((TimeRange{0, 1}).unionWith({5, 1}), (TimeRange{0, 6}));
  EXPECT_EQ((TimeRange{5, 1}).unionWith({0, 1}), (TimeRange{0, 6}));
  EXPECT_EQ((TimeRange{0, 10}).unionWith({2, 3}), (TimeRange{0, 10}));
  EXPECT_EQ((TimeRange{4, -3}).unionWith({2, -1}), (TimeRange{2, 0}));
}

TEST(TimeRange, MergedSortsAndJoinsWithinAMicrosecond) {
  const struct {
    const char* label;
    std::vector<TimeRange> input;
    std::vector<TimeRange> expected;
  } cases[] = {
      {"joins near-touching", {{5, 1}, {0, 2}, {2.0000005, 1}, {8, 0}}, {{0, 3.0000005}, {5, 1}, {8, 0}}},
      {"empty", {}, {}},
      {"single", {{3, -1}}, {{3, -1}}},
      {"keeps a gap above a microsecond", {{0, 1}, {1.00001, 1}}, {{0, 1}, {1.00001, 1}}},
      {"nested keeps the larger end", {{0, 10}, {2, 3}}, {{0, 10}}},
      {"stable for equal starts", {{1, 2}, {1, 0}}, {{1, 2}}},
      {"joined duration never negative", {{3, -0.0000005}, {3, -1}}, {{3, 0}}},
  };
  for (const auto& c : cases) {
    const auto merged = TimeRange::merged(c.input);
    ASSERT_EQ(merged.size(), c.expected.size()) << c.label;
    for (std::size_t i = 0; i < merged.size(); ++i) {
      EXPECT_DOUBLE_EQ(merged[i].start, c.expected[i].start) << c.label << " #" << i;
      EXPECT_DOUBLE_EQ(merged[i].duration, c.expected[i].duration) << c.label << " #" << i;
    }
  }
}

TEST(TimeRange, MergedToleratesUndefinedStarts) {
  const std::vector<TimeRange> input = {{kNaN, 1}, {4, 1}, {kNaN, 2}, {0, 1}, {1, 1}};
  const auto merged = TimeRange::merged(input);
  ASSERT_GE(merged.size(), 2u);
  EXPECT_EQ(merged[0], (TimeRange{0, 2}));
  EXPECT_EQ(merged[1], (TimeRange{4, 1}));
}

TEST(TimeRange, JSONKeepsStoredNegativesAndRequiresBothKeys) {
  EXPECT_EQ(encodeJSON(TimeRange{12.5, 0.75}).value(), R"({"duration":0.75,"start":12.5})");
  EXPECT_EQ(decodeJSON<TimeRange>(R"({"start":1,"duration":-3})").value(), (TimeRange{1, -3}));
  EXPECT_EQ(decodeJSON<TimeRange>(R"({"start":12.5,"duration":0.75})").value(), (TimeRange{12.5, 0.75}));
  for (const char* bad : {R"({"start":1})", R"({"duration":1})", R"({"start":1,"duration":"2"})",
                          R"({"start":null,"duration":2})", R"([1,2])"}) {
    EXPECT_FALSE(decodeJSON<TimeRange>(bad)) << bad;
  }
}

TEST(TimeRange, NegativeZeroHashesLikeZero) {
  EXPECT_EQ(std::hash<TimeRange>{}({-0.0, 1}), std::hash<TimeRange>{}({0.0, 1}));
  EXPECT_NE(std::hash<TimeRange>{}({1, 2}), std::hash<TimeRange>{}({2, 1}));
}

}  // namespace
}  // namespace vx::TimeRangeTests
