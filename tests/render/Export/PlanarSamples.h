#pragma once
// One sample of a picture in an encoder's planes, whatever its depth.

#include <cstddef>

#include "platform/media/PlanarPicture.h"

namespace vx::testing {

// Plane `plane` at (x, y): a byte, or a little-endian 16-bit word for 10-bit planes.
inline int planarSample(const PlanarPicture& p, int plane, int x, int y) {
  const auto k = static_cast<std::size_t>(plane);
  const std::size_t at =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(p.bytesPerRow[k]) +
      static_cast<std::size_t>(x) * static_cast<std::size_t>(PlanarPicture::bytesPerSample(p.format));
  if (p.format == PlanarPicture::Format::yuv420p8) return p.planes[k][at];
  return p.planes[k][at] | (p.planes[k][at + 1] << 8);
}

}  // namespace vx::testing
