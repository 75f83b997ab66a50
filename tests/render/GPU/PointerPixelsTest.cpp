// The pointer's copies measured in vectors against the same passes one pixel after another: byte
// for byte over random pointers (every style and click effect, still and moving, large and small),
// passes in a row, rows across and beyond their box, and spans longer than a run of pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "render/GPU/PointerPixels.h"

namespace vx {
namespace pointer_pixels_tests {

CursorUniforms randomPass(std::mt19937& random) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const auto colour = [&] { return Float4{unit(random), unit(random), unit(random), unit(random)}; };
  CursorUniforms u;
  u.fillColor = colour();
  u.strokeColor = colour();
  u.clickColor = colour();
  u.canvasSize = {640, 360};
  u.contentSize = {640, 360};
  u.position = {40.0f + 120.0f * unit(random), 30.0f + 60.0f * unit(random)};
  u.cursorSize = random() % 9 == 0 ? 0.4f : 6.0f + 84.0f * unit(random);
  u.opacity = random() % 7 == 0 ? 0.0f : unit(random);
  u.style = static_cast<std::int32_t>(random() % 7);
  u.clickEffect = random() % 3 == 0 ? static_cast<std::int32_t>(random() % 6) : 0;
  u.clickRadius = 4.0f + 60.0f * unit(random);
  u.clickProgress = unit(random);
  u.clickOpacity = unit(random);
  // Still (one copy), barely moving, and sweeps of up to sixteen copies.
  const float travel = random() % 3 == 0 ? 0.0f : random() % 2 ? 1.6f : 48.0f * unit(random);
  const float angle = 6.2831853f * unit(random);
  u.velocity = {travel * std::cos(angle), travel * std::sin(angle)};
  return u;
}

TEST(PointerPixels, VectorsDrawAsOnePixelAfterAnother) {
  std::mt19937 random(61);
  constexpr int kColumns = 300;
  std::vector<std::uint8_t> bytes(3 * kColumns);
  std::size_t changed = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<CursorUniforms> passes{randomPass(random)};
    if (round % 4 == 3) passes.push_back(randomPass(random));
    // Rows from above the shapes to below them, each from its own column.
    const int x = static_cast<int>(random() % 24), n = kColumns - static_cast<int>(random() % 40);
    for (int y = -4; y < 190; y += 1 + round % 3) {
      for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
      if (y % 5 == 0) {
        for (auto& b : bytes) b = random() % 2 ? 255 : 0;
      }
      std::vector<std::uint8_t> expected = bytes, got = bytes;
      PointerPixels::drawRowOneByOne(passes, x, y, n, expected.data(), expected.data() + kColumns,
                                     expected.data() + 2 * kColumns);
      PointerPixels::drawRow(passes, x, y, n, got.data(), got.data() + kColumns, got.data() + 2 * kColumns);
      ASSERT_EQ(got, expected) << "round " << round << ", row " << y << ", style " << passes[0].style
                               << ", click " << passes[0].clickEffect;
      changed += expected != bytes;
    }
  }
  // The shapes were drawn over many of the rows: the comparison is not of rows left alone.
  EXPECT_GT(changed, 10'000u);
}

}  // namespace pointer_pixels_tests
}  // namespace vx
