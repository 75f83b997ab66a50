// The blocks flat in one colour in every row a canvas row reads: a block stays flat only where
// each row holds it in the same colour, and rows that know fewer blocks shorten the answer.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/GPU/FlatBlocks.h"

namespace vx {
namespace flat_blocks_tests {

constexpr std::int64_t kNot = FlatBlocks::kNotFlat;
constexpr std::int64_t kGrey = 0x808080, kWhite = 0xFFFFFF, kBlack = 0x000000;

struct Case {
  const char* name;
  std::vector<std::vector<std::int64_t>> rows;
  std::vector<std::int64_t> expected;
};

TEST(FlatBlocks, FlatInAllRowsOnlyWhereEveryRowHoldsTheSameColour) {
  // Longer than one vector of blocks, so that the lanes and the loop's remainder both decide.
  std::vector<std::int64_t> wide(37, kGrey), wideOther(37, kGrey), wideExpected(37, kGrey);
  wideOther[0] = kWhite;
  wideOther[8] = kNot;
  wideOther[36] = kBlack;
  for (const std::size_t b : {0u, 8u, 36u}) wideExpected[b] = kNot;
  const Case cases[] = {
      {"one row as it is", {{kGrey, kNot, kBlack}}, {kGrey, kNot, kBlack}},
      {"same colours", {{kGrey, kWhite}, {kGrey, kWhite}, {kGrey, kWhite}}, {kGrey, kWhite}},
      {"another colour in one row", {{kGrey, kWhite}, {kGrey, kBlack}}, {kGrey, kNot}},
      {"not flat in the last row", {{kGrey, kGrey}, {kGrey, kGrey}, {kNot, kGrey}}, {kNot, kGrey}},
      {"black is a colour, not the absence of one", {{kBlack, kBlack}, {kBlack, kBlack}}, {kBlack, kBlack}},
      {"a shorter row shortens the answer", {{kGrey, kGrey, kGrey}, {kGrey}, {kGrey, kGrey}}, {kGrey}},
      {"wide rows", {wide, wideOther, wide}, wideExpected},
  };
  for (const Case& c : cases) {
    std::vector<const std::vector<std::int64_t>*> rows;
    for (const auto& row : c.rows) rows.push_back(&row);
    // What the answer held before is never read.
    std::vector<std::int64_t> flat(5, kWhite);
    FlatBlocks::inAll(rows, flat);
    EXPECT_EQ(flat, c.expected) << c.name;
  }
}

}  // namespace flat_blocks_tests
}  // namespace vx
