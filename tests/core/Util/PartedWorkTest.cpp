#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "core/Util/PartedWork.h"

namespace vx {
namespace {

TEST(PartedWork, EveryItemFallsInExactlyOnePartAndThePartsFollowEachOther) {
  struct Case {
    std::size_t count, parts;
  };
  for (const Case c : {Case{0, 1}, Case{1, 4}, Case{7, 3}, Case{100, 4}, Case{10, 0}, Case{3, 9}}) {
    std::vector<std::atomic<int>> visits(c.count);
    std::vector<std::pair<std::size_t, std::size_t>> bounds(std::max<std::size_t>(c.parts, 1), {0, 0});
    PartedWork::run(c.count, c.parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
      bounds[part] = {begin, end};
      for (std::size_t i = begin; i < end; ++i) ++visits[i];
    });
    for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(visits[i], 1) << c.count << " " << i;
    for (std::size_t p = 1; p < bounds.size(); ++p) {
      if (bounds[p].second > bounds[p].first) {
        EXPECT_EQ(bounds[p].first, bounds[p - 1].second) << c.count;
      }
    }
  }
}

TEST(PartedWork, PartsStayWithinTheCountAndTheLimit) {
  EXPECT_EQ(PartedWork::partsFor(10, 100), 1u);
  EXPECT_EQ(PartedWork::partsFor(0, 0), 1u);
  EXPECT_LE(PartedWork::partsFor(1'000'000, 1), PartedWork::kMostParts);
  EXPECT_GE(PartedWork::partsFor(1'000'000, 1), 1u);
}

}  // namespace
}  // namespace vx
