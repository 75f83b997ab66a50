#include "render/Privacy/RedactionThumbnail.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using RedactionScanner::Band;
using RedactionScanner::Thumbnail;

PixelBuffer flat(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  PixelBuffer p = PixelBuffer::make(width, height);
  for (std::size_t i = 0; i < p.bytes.size(); i += 4) {
    p.bytes[i] = blue;
    p.bytes[i + 1] = green;
    p.bytes[i + 2] = red;
    p.bytes[i + 3] = 255;
  }
  return p;
}

void paintRows(PixelBuffer& p, int from, int to, std::uint8_t grey) {
  for (int y = from; y < to; ++y)
    for (int x = 100; x < 110; ++x)
      for (int c = 0; c < 3; ++c) p.bytes[static_cast<std::size_t>(y) * p.bytesPerRow + x * 4 + c] = grey;
}

TEST(RedactionThumbnail, IsTheLumaOfTheFrameIn160By90Cells) {
  const auto red = Thumbnail::make(flat(1440, 900, 0, 0, 255));
  ASSERT_TRUE(red.has_value());
  EXPECT_FLOAT_EQ(red->luma.front(), 0.2126f * 255);
  EXPECT_FLOAT_EQ(red->luma.back(), 0.2126f * 255);
  const auto odd = Thumbnail::make(flat(100, 50, 10, 20, 30));
  ASSERT_TRUE(odd.has_value()) << "frames smaller than the thumbnail";
  EXPECT_NEAR(odd->luma[5000], 0.2126f * 30 + 0.7152f * 20 + 0.0722f * 10, 1e-3);
  EXPECT_FALSE(Thumbnail::make(PixelBuffer{}).has_value());
}

TEST(RedactionThumbnail, ChangedRowsAreTheBandThatDiffersWithTwoRowsToSpare) {
  const PixelBuffer page = flat(1440, 900, 250, 250, 250);
  const Thumbnail before = *Thumbnail::make(page);
  EXPECT_FALSE(before.changedRows(before).has_value());

  PixelBuffer typed = page;
  paintRows(typed, 300, 320, 0);  // thumbnail rows 30 and 31
  EXPECT_EQ(Thumbnail::make(typed)->changedRows(before), (Band{28.0 / 90, 34.0 / 90}));

  PixelBuffer edges = page;
  paintRows(edges, 0, 10, 0);
  paintRows(edges, 890, 900, 0);
  EXPECT_EQ(Thumbnail::make(edges)->changedRows(before), (Band{0, 1}));

  // Eight of the ninety pixels of a cell changed by 50 grey levels: 4.4 on average, below 6.
  PixelBuffer faint = page;
  paintRows(faint, 300, 301, 250 - 50);
  EXPECT_FALSE(Thumbnail::make(faint)->changedRows(before).has_value());
  paintRows(faint, 301, 302, 250 - 50);
  EXPECT_TRUE(Thumbnail::make(faint)->changedRows(before).has_value());
}

}  // namespace
}  // namespace vx
