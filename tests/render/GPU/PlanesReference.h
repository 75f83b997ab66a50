#pragma once
// The BGRA picture a decoder's planes make, converted on the CPU by the GPU's own arithmetic:
// chroma shared by each 2 × 2 block, every component clamped and rounded.

#include "platform/media/DecodedPlanes.h"
#include "platform/media/PixelBuffer.h"
#include "render/GPU/YCbCrConversion.h"

namespace vx::testing {

inline PixelBuffer convertedOnTheCPU(const DecodedPlanes& planes) {
  PixelBuffer out = PixelBuffer::make(planes.width, planes.height);
  const auto at = [&](int i, int x, int y) {
    const auto k = static_cast<std::size_t>(i);
    return planes.data[k][static_cast<std::size_t>(y) * static_cast<std::size_t>(planes.bytesPerRow[k]) +
                          static_cast<std::size_t>(x)];
  };
  for (int y = 0; y < planes.height; ++y) {
    for (int x = 0; x < planes.width; ++x) {
      const auto rgb = YCbCrConversion::reference(planes.matrix, planes.fullRange, at(0, x, y), at(1, x / 2, y / 2),
                                                  at(2, x / 2, y / 2));
      std::uint8_t* px = &out.bytes[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.bytesPerRow) +
                                    static_cast<std::size_t>(x) * 4];
      px[0] = rgb[2];
      px[1] = rgb[1];
      px[2] = rgb[0];
      px[3] = 255;
    }
  }
  return out;
}

}  // namespace vx::testing
