#include "platform/dsp/RealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/dsp/TimeStretcher.h"

namespace vx::dsp {
namespace {

TEST(RealFFT, PackedFormIsTwiceTheDFTAndTheInverseScalesBy2N) {
  constexpr int n = 64;
  auto fft = RealFFT::make(n);
  ASSERT_TRUE(fft);
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) x[i] = 0.25f + 0.5f * static_cast<float>(std::cos(2 * std::numbers::pi * 5 * i / n)) + (i % 2 ? -0.125f : 0.125f);
  std::vector<float> re(n / 2), im(n / 2);
  fft->forward(x, re, im);
  EXPECT_NEAR(re[0], 2 * 0.25f * n, 1e-3);   // DC, twice the DFT
  EXPECT_NEAR(im[0], 2 * 0.125f * n, 1e-3);  // Nyquist in the first bin's imaginary part
  EXPECT_NEAR(re[5], 2 * 0.25f * n, 1e-3);   // a cosine of amplitude a gives a·N/2 in the DFT
  EXPECT_NEAR(im[5], 0, 1e-3);
  std::vector<float> back(n);
  fft->inverse(re, im, back);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(back[i] / (2 * n), x[i], 1e-5) << i;
  EXPECT_FALSE(RealFFT::make(100));
  EXPECT_FALSE(RealFFT::make(2));
}

TEST(TimeStretcher, GivesExactlyTheStretchedLength) {
  for (double speed : {2.0, 0.5, 1.5}) {
    const std::int64_t input = 48'000;
    auto stretcher = TimeStretcher::make(48'000, 1, speed, input);
    ASSERT_TRUE(stretcher);
    std::int64_t fed = 0, out = 0;
    while (!stretcher->finished()) {
      std::vector<std::vector<float>> block;
      stretcher->pull(block, 4096);
      if (block[0].empty()) {
        const std::int64_t n = std::min<std::int64_t>(4096, input - fed);
        std::vector<std::vector<float>> chunk{std::vector<float>(static_cast<std::size_t>(n), 0.1f)};
        fed += n;
        stretcher->push(chunk, fed >= input);
      }
      out += static_cast<std::int64_t>(block[0].size());
    }
    EXPECT_EQ(out, std::llround(input / speed)) << speed;
  }
  EXPECT_FALSE(TimeStretcher::make(48'000, 1, 0, 10));
}

}  // namespace
}  // namespace vx::dsp
