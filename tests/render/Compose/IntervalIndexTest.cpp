#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "render/Compose/IntervalIndex.h"

namespace vx {
namespace {

// Against a walk of the whole list: every item that may hold a time of the query is a candidate,
// and the ordered visits come in list order.
TEST(IntervalIndex, CandidatesHoldEverySpanThatMeetsTheQuery) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> time(0, 100);
  std::uniform_real_distribution<double> length(-2, 30);
  std::vector<IntervalIndex::Span> spans;
  for (int i = 0; i < 400; ++i) {
    const double start = time(random);
    spans.push_back({start, start + length(random)});
  }
  spans[17].start = std::numeric_limits<double>::quiet_NaN();
  spans[18].end = std::numeric_limits<double>::quiet_NaN();
  const IntervalIndex index(spans);
  for (int q = 0; q < 500; ++q) {
    const double from = time(random) - 5;
    const double to = from + (q % 3 == 0 ? 0 : time(random) / 10);
    const IntervalIndex::Range range = index.candidates(from, to);
    std::vector<bool> candidate(spans.size(), false);
    for (std::size_t k = range.first; k < range.last; ++k) candidate[index.item(k)] = true;
    std::vector<std::size_t> meeting;
    for (std::size_t i = 0; i < spans.size(); ++i) {
      const bool meets = spans[i].start <= to && spans[i].end >= from && spans[i].end >= spans[i].start;
      if (meets) {
        EXPECT_TRUE(candidate[i]) << i << " for " << from << "…" << to;
        meeting.push_back(i);
      }
    }
    std::vector<std::size_t> visited;
    const auto meets = [&](std::size_t i) { return spans[i].start <= to && spans[i].end >= from; };
    index.forEachHolding(range, meets, [&](std::size_t i) { visited.push_back(i); });
    EXPECT_EQ(visited, meeting);
    EXPECT_EQ(index.firstHolding(range, meets), meeting.empty() ? IntervalIndex::none : meeting.front());
  }
  EXPECT_FALSE(index.empty());
  // Spans without a number, and spans that end before they start, are left out.
  std::size_t valid = 0;
  for (const auto& s : spans) valid += s.end >= s.start ? 1 : 0;
  EXPECT_EQ(index.order().size(), valid);
  EXPECT_LT(valid, 398U);
}

}  // namespace
}  // namespace vx
