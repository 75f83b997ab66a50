// The blocks of a row flat in one colour, as the processor's widest lanes find them beside the
// look one texel at a time; and the blocks flat in every row a canvas row reads: a block stays
// flat only where each row holds it in the same colour, and rows that know fewer blocks shorten
// the answer.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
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

// One block a case over a row of grey texels (alpha varying, which is not part of a colour): the
// block reads texels `first` to `last`, and `odd` (if not negative) holds another colour. The
// lengths straddle the lanes' steps of 8 and 16 texels; the last block ends at the row's end.
TEST(FlatBlocks, ARowsBlocksAreFlatUnlessATexelTheyReadHoldsAnotherColour) {
  constexpr int kTexels = 120;
  struct Block {
    int first, last, odd;
    std::uint32_t oddColour;
    std::int64_t expected;
  };
  const std::uint32_t greyOpaque = 0xFF808080, greyClear = 0x00808080;
  const Block blocks[] = {
      {0, 0, -1, 0, kGrey},             // one texel
      {1, 8, -1, 0, kGrey},             // eight
      {2, 17, -1, 0, kGrey},            // sixteen
      {3, 19, -1, 0, kGrey},            // seventeen
      {4, 40, -1, 0, kGrey},            // past two steps
      {10, 17, 17, 0xFF000000, kNot},   // the last of eight
      {20, 35, 35, 0xFF808081, kNot},   // the last of sixteen, one unit of blue off
      {20, 36, 36, 0xFF818080, kNot},   // the one past sixteen
      {30, 60, 45, 0xFF808180, kNot},   // in the second step
      {40, 52, 40, 0xFFFFFFFF, kNot},   // the first, which names the colour: the rest differ
      {50, 58, 59, 0xFF000000, kGrey},  // just past the block: not read
      {60, 71, 59, 0xFF000000, kGrey},  // just before it
      {kTexels - 9, kTexels - 1, -1, 0, kGrey},
  };
  std::vector<std::uint32_t> row(kTexels);
  for (const Block& block : blocks) {
    for (int i = 0; i < kTexels; ++i) row[static_cast<std::size_t>(i)] = i % 3 == 0 ? greyClear : greyOpaque;
    if (block.odd >= 0) row[static_cast<std::size_t>(block.odd)] = block.oddColour;
    FlatBlocks::Texels texels;
    texels.first = {block.first};
    texels.last = {block.last};
    std::vector<std::int64_t> flat, reference;
    FlatBlocks::ofRow(row.data(), texels, flat);
    FlatBlocks::ofRowOneByOne(row.data(), texels, reference);
    EXPECT_EQ(flat, std::vector<std::int64_t>{block.expected}) << block.first << "–" << block.last;
    EXPECT_EQ(flat, reference) << block.first << "–" << block.last;
  }
  // Black: the lanes not loaded must not pass for black texels.
  std::vector<std::uint32_t> black(kTexels, 0xFF000000);
  black[25] = 0xFF000001;
  FlatBlocks::Texels texels;
  texels.first = {0, 16, 26};
  texels.last = {12, 25, kTexels - 1};
  std::vector<std::int64_t> flat;
  FlatBlocks::ofRow(black.data(), texels, flat);
  EXPECT_EQ(flat, (std::vector<std::int64_t>{kBlack, kNot, kBlack}));
}

// Rows of a few colours in runs, blocks as a zoomed or shrunk picture's columns read them: the
// lanes give what the look one texel at a time gives, block by block.
TEST(FlatBlocks, TheLanesFindWhatTheLookOneTexelAtATimeFinds) {
  std::mt19937 random(7);
  for (const double texelsPerColumn : {0.4, 1.0, 1.7}) {
    const int columns = 300, texelCount = static_cast<int>(columns * texelsPerColumn) + 2;
    std::vector<int> lowest(columns), highest(columns);
    for (int x = 0; x < columns; ++x) {
      lowest[static_cast<std::size_t>(x)] = static_cast<int>(x * texelsPerColumn);
      highest[static_cast<std::size_t>(x)] = lowest[static_cast<std::size_t>(x)] + 1;
    }
    FlatBlocks::Texels texels;
    texels.make(lowest.data(), highest.data(), columns);
    for (int round = 0; round < 20; ++round) {
      std::vector<std::uint32_t> row(static_cast<std::size_t>(texelCount));
      std::uint32_t colour = 0xFF202020;
      for (std::uint32_t& texel : row) {
        if (random() % 40 == 0) colour = 0xFF000000u | (random() % 3) * 0x101010u;
        texel = colour;
      }
      std::vector<std::int64_t> flat, reference;
      FlatBlocks::ofRow(row.data(), texels, flat);
      FlatBlocks::ofRowOneByOne(row.data(), texels, reference);
      ASSERT_EQ(flat, reference) << texelsPerColumn << " texels a column, round " << round;
    }
  }
}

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
