#include "render/Export/PlanarConversion.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>

#include "tests/render/Export/PlanarSamples.h"
#include "tests/render/GPU/GPUFixture.h"
#include "tests/support/MovieProbe.h"
#include "tests/support/SyntheticMedia.h"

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

// The slots of an export share their pictures: one that a slot's frame held comes back for
// another slot's frame, and the other way round.
TEST(PlanarConversion, ConversionsThatSharePicturesReuseEachOthers) {
  auto context = testing::makeContext();
  ASSERT_TRUE(context);
  auto first = PlanarConversion::make(*context), second = PlanarConversion::make(*context);
  ASSERT_TRUE(first && second);
  second->sharePicturesWith(*first);
  auto picture = first->picture(8, 4);
  const std::uint8_t* memory = picture->planes[0].data();
  picture.reset();
  auto taken = second->picture(8, 4);
  EXPECT_EQ(taken->planes[0].data(), memory);
  auto held = first->picture(8, 4);
  EXPECT_NE(held->planes[0].data(), memory);
  const std::uint8_t* other = held->planes[0].data();
  held.reset();
  EXPECT_EQ(second->picture(8, 4)->planes[0].data(), other);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace planar_conversion_ten_bit_tests {

TEST(PlanarConversion, TheTenBitReferenceSpansTheLimitedScale) {
  EXPECT_EQ(PlanarConversion::reference10(0, 0, 0), (std::array<std::uint16_t, 3>{64, 512, 512}));
  EXPECT_EQ(PlanarConversion::reference10(255, 255, 255), (std::array<std::uint16_t, 3>{940, 512, 512}));
  EXPECT_EQ(PlanarConversion::reference10(0, 0, 255)[1], 960);
  EXPECT_EQ(PlanarConversion::reference10(255, 0, 0)[2], 960);
  EXPECT_EQ(PlanarConversion::reference10(255, 255, 0)[1], 64);
}

// A picture of many colours, with an edge that falls inside a pair of pixels, turned into 4:2:2
// 10-bit planes on the GPU: the reference's codes, and the conversion the movie writer made of
// the BGRA picture before (libswscale, as the writer set it up) within a step.
TEST(PlanarConversion, TheTenBitPassIsTheReferenceAndTheWritersFormerConversion) {
  auto context = testing::makeContext();
  ASSERT_TRUE(context);
  constexpr int kWidth = 34, kHeight = 6;
  PixelBuffer picture = PixelBuffer::make(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* px = picture.bytes.data() + static_cast<std::size_t>(y * kWidth + x) * 4;
      const bool left = x < 13;
      px[0] = static_cast<std::uint8_t>(left ? 7 * x : 255 - 5 * x);
      px[1] = static_cast<std::uint8_t>(30 * y + (left ? 0 : 2 * x));
      px[2] = static_cast<std::uint8_t>(left ? 250 - 9 * x : 2 * x + 17 * y);
      px[3] = 255;
    }
  }
  const auto texture = testing::uploaded(*context, picture);
  auto pass = PlanarConversion::make(*context, PlanarPicture::Format::yuv422p10);
  ASSERT_TRUE(pass) << pass.error().message();
  auto planes = pass->convert(texture);
  ASSERT_TRUE(planes) << planes.error().message();
  const PlanarPicture& p = **planes;
  ASSERT_TRUE(p.isValid());
  ASSERT_EQ(p.format, PlanarPicture::Format::yuv422p10);
  ASSERT_EQ(p.planeWidth(1), kWidth / 2);
  ASSERT_EQ(p.planeHeight(1), kHeight);
  const auto code = [&](int plane, int x, int y) { return testing::planarSample(p, plane, x, y); };
  const auto rgb = [&](int x, int y) {
    const std::uint8_t* px = picture.bytes.data() + static_cast<std::size_t>(y * kWidth + x) * 4;
    return std::array<int, 3>{px[2], px[1], px[0]};
  };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto c = rgb(x, y);
      EXPECT_NEAR(code(0, x, y), PlanarConversion::reference10(c[0], c[1], c[2])[0], 1) << x << "," << y;
    }
    for (int bx = 0; bx < kWidth / 2; ++bx) {
      // The chroma of the pair's mean colour (the mean taken before rounding).
      const auto a = rgb(2 * bx, y), b = rgb(2 * bx + 1, y);
      const auto at = [&](int k) {
        return (a[static_cast<std::size_t>(k)] + b[static_cast<std::size_t>(k)]) / 2.0;
      };
      const double r = at(0) / 255, g = at(1) / 255, bl = at(2) / 255;
      const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * bl;
      EXPECT_NEAR(code(1, bx, y), 512 + 896 * (bl - luma) / 1.8556, 1) << bx << "," << y;
      EXPECT_NEAR(code(2, bx, y), 512 + 896 * (r - luma) / 1.5748, 1) << bx << "," << y;
    }
  }

  const auto folder = testing::makeTestFolder("planar-ten-bit");
  ASSERT_FALSE(folder.empty());
  {
    std::ofstream out(folder / "in.bgra", std::ios::binary);
    out.write(reinterpret_cast<const char*>(picture.bytes.data()),
              static_cast<std::streamsize>(picture.bytes.size()));
  }
  testing::runCommand(
      fmt::format("ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra -s {}x{} -i {} -sws_flags "
                  "fast_bilinear+accurate_rnd "
                  "-vf scale=out_color_matrix=bt709:out_range=tv -pix_fmt yuv422p10le -f rawvideo {} 2>&1",
                  kWidth, kHeight, testing::quoted(folder / "in.bgra"), testing::quoted(folder / "out.yuv")));
  std::ifstream in(folder / "out.yuv", std::ios::binary);
  const std::string converted(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(converted.size(), static_cast<std::size_t>(kWidth * kHeight * 2 * 2));
  std::size_t offset = 0;
  int worst = 0;
  for (int plane = 0; plane < 3; ++plane) {
    for (int y = 0; y < p.planeHeight(plane); ++y) {
      for (int x = 0; x < p.planeWidth(plane); ++x, offset += 2) {
        const int theirs = static_cast<unsigned char>(converted[offset]) |
                           (static_cast<unsigned char>(converted[offset + 1]) << 8);
        worst = std::max(worst, std::abs(theirs - code(plane, x, y)));
      }
    }
  }
  EXPECT_LE(worst, 1);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace planar_conversion_ten_bit_tests
}  // namespace vx
