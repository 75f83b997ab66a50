#pragma once
// The motion blur's taps of one channel along a canvas row: each tap's two filtered rows mixed
// down as the texture unit mixes them (a byte), weighted and added in the taps' order, and their
// mean rounded to a byte.

#include <cstdint>

namespace vx::BlurTaps {

// The taps the kernel reads for a moving camera.
constexpr int kCameraTaps = 9;

// For each of `n` columns: the mean of the `kCameraTaps` taps, tap t mixing `tops[t]` and
// `bottoms[t]` at `weights[t]` 256ths and weighing `tapWeights[t]`, over `total`.
void mean(const std::uint8_t* const* tops, const std::uint8_t* const* bottoms, const int* weights,
          const float* tapWeights, float total, int n, std::uint8_t* out);

// The same one column after another (the compiler's vectors at most): what mean() must give.
void meanOneByOne(const std::uint8_t* const* tops, const std::uint8_t* const* bottoms, const int* weights,
                  const float* tapWeights, float total, int n, std::uint8_t* out);

}  // namespace vx::BlurTaps
