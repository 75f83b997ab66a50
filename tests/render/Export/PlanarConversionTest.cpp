#include "render/Export/PlanarConversion.h"

#include <gtest/gtest.h>

#include "tests/render/GPU/GPUFixture.h"

namespace vx {
namespace {

TEST(PlanarConversion, ReferenceKeepsBlackWhiteAndGreyOnTheLimitedScale) {
  EXPECT_EQ(PlanarConversion::reference(0, 0, 0), (std::array<std::uint8_t, 3>{16, 128, 128}));
  EXPECT_EQ(PlanarConversion::reference(255, 255, 255), (std::array<std::uint8_t, 3>{235, 128, 128}));
  EXPECT_EQ(PlanarConversion::reference(128, 128, 128), (std::array<std::uint8_t, 3>{126, 128, 128}));
  // Pure primaries reach the ends of the chroma scale: blue's Cb and red's Cr are 240.
  EXPECT_EQ(PlanarConversion::reference(0, 0, 255)[1], 240);
  EXPECT_EQ(PlanarConversion::reference(255, 0, 0)[2], 240);
}

// Each 2 × 2 block of a picture of two colours: luma per pixel, chroma of the block's mean.
TEST(PlanarConversion, TheGPUPassMatchesTheReference) {
  auto context = testing::makeContext();
  ASSERT_TRUE(context);
  constexpr int kWidth = 10, kHeight = 6;
  PixelBuffer picture = testing::solidPicture(kWidth, kHeight, {50, 100, 200, 255});
  for (int y = 0; y < kHeight; ++y) {
    for (int x = kWidth / 2; x < kWidth; ++x) {
      std::uint8_t* px = picture.bytes.data() + static_cast<std::size_t>(y * kWidth + x) * 4;
      px[0] = 230, px[1] = 20, px[2] = 90;
    }
  }
  const auto texture = testing::uploaded(*context, picture);
  auto pass = PlanarConversion::make(*context);
  ASSERT_TRUE(pass) << pass.error().message();
  auto planes = pass->convert(texture);
  ASSERT_TRUE(planes) << planes.error().message();
  const PlanarPicture& p = **planes;
  ASSERT_TRUE(p.isValid());
  EXPECT_EQ(p.format, PlanarPicture::Format::yuv420p8);
  const auto left = PlanarConversion::reference(200, 100, 50);
  const auto right = PlanarConversion::reference(90, 20, 230);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto expected = x < kWidth / 2 ? left : right;
      EXPECT_NEAR(p.planes[0][static_cast<std::size_t>(y * p.bytesPerRow[0] + x)], expected[0], 1)
          << x << "," << y;
    }
  }
  // Block 2 straddles both colours (x 4 and 5): its chroma is that of the mean colour.
  const auto mean = PlanarConversion::reference(145, 60, 140);
  for (int plane = 1; plane < 3; ++plane) {
    const auto at = [&](int bx) {
      return p.planes[static_cast<std::size_t>(plane)][static_cast<std::size_t>(bx)];
    };
    EXPECT_NEAR(at(0), left[static_cast<std::size_t>(plane)], 1);
    EXPECT_NEAR(at(2), mean[static_cast<std::size_t>(plane)], 1);
    EXPECT_NEAR(at(4), right[static_cast<std::size_t>(plane)], 1);
  }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// An export's frames read back into the memory of pictures the encoder has let go, never into a
// picture it still holds, and each holds its own frame.
TEST(PlanarConversion, PicturesTheEncoderLetGoAreReusedAndHeldOnesAreNot) {
  auto context = testing::makeContext();
  ASSERT_TRUE(context);
  auto pass = PlanarConversion::make(*context);
  ASSERT_TRUE(pass);
  const auto white = testing::uploaded(*context, testing::solidPicture(8, 4, {255, 255, 255, 255}));
  const auto black = testing::uploaded(*context, testing::solidPicture(8, 4, {0, 0, 0, 255}));
  auto first = pass->convert(white);
  ASSERT_TRUE(first);
  const std::uint8_t* memory = (*first)->planes[0].data();
  auto held = pass->convert(black);
  ASSERT_TRUE(held);
  EXPECT_NE((*held)->planes[0].data(), memory);
  EXPECT_EQ((*first)->planes[0][0], 235);
  EXPECT_EQ((*held)->planes[0][0], 16);
  first->reset();
  auto again = pass->convert(white);
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)->planes[0].data(), memory);
  EXPECT_EQ((*again)->planes[0][0], 235);
  EXPECT_EQ((*held)->planes[0][0], 16);
}

}  // namespace
}  // namespace vx
