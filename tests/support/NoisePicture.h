#pragma once
// An opaque picture of noise, the same for the same seed: a picture whose every pixel differs from
// its neighbours, so that a pass reading the wrong texel or rounding the wrong way shows.

#include <cstddef>
#include <cstdint>

#include "platform/media/PixelBuffer.h"

namespace vx::testing {

inline PixelBuffer noisePicture(int width, int height, std::uint32_t seed) {
  PixelBuffer p = PixelBuffer::make(width, height);
  for (std::size_t i = 0; i < p.bytes.size(); i += 4) {
    seed = seed * 1664525 + 1013904223;
    p.bytes[i] = static_cast<std::uint8_t>(seed >> 24);
    p.bytes[i + 1] = static_cast<std::uint8_t>(seed >> 16);
    p.bytes[i + 2] = static_cast<std::uint8_t>(seed >> 8);
    p.bytes[i + 3] = 255;
  }
  return p;
}

}  // namespace vx::testing
