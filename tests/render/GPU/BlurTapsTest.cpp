// The motion blur's nine taps added in lanes against the same sums one column after another: byte
// for byte over random rows, every weight of a tap's mix, and rows of the extremes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "render/GPU/BlurTaps.h"

namespace vx {
namespace blur_taps_tests {

constexpr int kTaps = BlurTaps::kCameraTaps;

TEST(BlurTaps, LanesAddAsOneColumnAfterAnother) {
  // The kernel's tap weights, and ones of a sum no tap count gives, for rounding of other sizes.
  std::array<float, kTaps> kernel{};
  float kernelTotal = 0;
  for (int i = 0; i < kTaps; ++i) {
    const float k = static_cast<float>(i) / static_cast<float>(kTaps - 1) - 0.5f;
    kernel[static_cast<std::size_t>(i)] = 1.0f - std::abs(k) * 1.2f;
    kernelTotal += kernel[static_cast<std::size_t>(i)];
  }
  std::mt19937 random(9);
  constexpr int kColumns = 1922;
  std::vector<std::vector<std::uint8_t>> rows(2 * kTaps, std::vector<std::uint8_t>(kColumns));
  std::vector<std::uint8_t> expected(kColumns), got(kColumns);
  std::size_t compared = 0;
  for (int round = 0; round < 6000; ++round) {
    // Most rounds random bytes; some the extremes alone, some a narrow range, as a flat picture.
    const int kind = round % 8;
    const int low = kind == 1 ? 250 : static_cast<int>(random() % 200);
    for (auto& row : rows) {
      for (auto& b : row) {
        if (kind == 0) {
          b = random() % 2 ? 255 : 0;
        } else if (kind <= 2) {
          b = static_cast<std::uint8_t>(low + static_cast<int>(random() % 6));
        } else {
          b = static_cast<std::uint8_t>(random());
        }
      }
    }
    std::array<const std::uint8_t*, kTaps> tops{}, bottoms{};
    std::array<int, kTaps> weights{};
    std::array<float, kTaps> tapWeights = kernel;
    float total = kernelTotal;
    if (round % 5 == 4) {
      total = 0;
      for (float& w : tapWeights) total += w = 0.05f + static_cast<float>(random() % 1000) / 1000.0f;
    }
    for (int t = 0; t < kTaps; ++t) {
      tops[static_cast<std::size_t>(t)] = rows[static_cast<std::size_t>(2 * t)].data();
      bottoms[static_cast<std::size_t>(t)] = rows[static_cast<std::size_t>(2 * t + 1)].data();
      weights[static_cast<std::size_t>(t)] = round < 256 ? round : static_cast<int>(random() % 256);
    }
    // Areas narrower than a block of lanes as well as whole rows.
    const int n = round % 10 == 9 ? 1 + round % 45 : kColumns - round % 37;
    BlurTaps::meanOneByOne(tops.data(), bottoms.data(), weights.data(), tapWeights.data(), total, n,
                           expected.data());
    BlurTaps::mean(tops.data(), bottoms.data(), weights.data(), tapWeights.data(), total, n, got.data());
    const auto differs = std::mismatch(expected.begin(), expected.begin() + n, got.begin());
    ASSERT_EQ(differs.first, expected.begin() + n)
        << "round " << round << ", column " << (differs.first - expected.begin()) << ": "
        << int(*differs.first) << " where one by one gives " << int(*differs.second);
    compared += static_cast<std::size_t>(n);
  }
  EXPECT_GT(compared, 10'000'000u);
}

}  // namespace blur_taps_tests
}  // namespace vx
