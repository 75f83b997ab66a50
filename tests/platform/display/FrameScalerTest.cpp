// Fitting grabbed pictures into the output frame: placement, exact copies and box averaging.
#include "platform/display/x11/FrameScaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx {
namespace {

TEST(FrameScalerTest, FitsInsideKeepingTheShapeCentred) {
  struct Case {
    int width, height, outputWidth, outputHeight;
    FrameScaler::Placement expected;
  };
  const Case cases[] = {
      {1920, 1080, 1920, 1080, {0, 0, 1920, 1080}},
      {1920, 1080, 1280, 720, {0, 0, 1280, 720}},
      {200, 100, 100, 100, {0, 25, 100, 50}},
      {100, 200, 100, 100, {25, 0, 50, 100}},
      {10, 10, 40, 20, {10, 0, 20, 20}},
      {0, 10, 40, 20, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameScaler::fit(c.width, c.height, c.outputWidth, c.outputHeight), c.expected)
        << c.width << "x" << c.height << " into " << c.outputWidth << "x" << c.outputHeight;
  }
}

TEST(FrameScalerTest, CopiesPicturesOfTheOutputSizeAndMakesThemOpaque) {
  // Two pixels, the second row padded: rows are read by their stride.
  const std::vector<std::uint8_t> pixels = {1, 2, 3, 0, 4,  5,  6,  0, 9, 9, 9, 9,  //
                                            7, 8, 9, 0, 10, 11, 12, 0, 9, 9, 9, 9};
  FrameScaler scaler(2, 2);
  const auto frame = scaler.frame(pixels, 2, 2, 12);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->bytes,
            (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));
}

TEST(FrameScalerTest, DownscalingAveragesTheCoveredPixels) {
  // 4×2 to 2×1: each output pixel is the mean of a 2×2 block.
  const std::vector<std::uint8_t> pixels = {0,   0,   0,   0, 100, 100, 100, 0, 200, 0, 0, 0, 200, 0, 0, 0,
                                            100, 100, 100, 0, 200, 200, 200, 0, 0,   0, 0, 0, 0,   0, 0, 0};
  FrameScaler scaler(2, 1);
  const auto frame = scaler.frame(pixels, 4, 2, 16);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->bytes, (std::vector<std::uint8_t>{100, 100, 100, 255, 100, 0, 0, 255}));
}

TEST(FrameScalerTest, FramesStillHeldAreNeverWrittenAndReusedOnesKeepNothingOfBefore) {
  // Pictures 2 wide, of one grey; more of them held than the scaler keeps for reuse.
  const auto flat = [](std::uint8_t grey, int rows) { return std::vector<std::uint8_t>(2 * rows * 4, grey); };
  FrameScaler scaler(2, 2);
  std::vector<std::shared_ptr<const PixelBuffer>> held;
  for (std::uint8_t grey = 1; grey <= 10; ++grey) held.push_back(scaler.frame(flat(grey, 2), 2, 2, 8));
  for (std::uint8_t grey = 1; grey <= 10; ++grey) {
    ASSERT_TRUE(held[grey - 1]);
    EXPECT_EQ(held[grey - 1]->bytes,
              (std::vector<std::uint8_t>{grey, grey, grey, 255, grey, grey, grey, 255, grey, grey, grey, 255,
                                         grey, grey, grey, 255}));
  }
  // Let go, the buffers come back: a shorter picture leaves a black band, not the grey of before.
  held.clear();
  for (int round = 0; round < 6; ++round) {
    const auto frame = scaler.frame(flat(50, 1), 2, 1, 8);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->bytes,
              (std::vector<std::uint8_t>{50, 50, 50, 255, 50, 50, 50, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
  }
}

}  // namespace
}  // namespace vx
