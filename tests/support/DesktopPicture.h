#pragma once
// A picture of a desktop as a recording shows it, the same for the same seed: flat fills of a few
// colours, a panel one code apart from its neighbour, lines of "text", black and
// white rows and columns on the edges, and a patch of noise (a video playing) in one corner.

#include <cstddef>
#include <cstdint>

#include "platform/media/PixelBuffer.h"
#include "tests/support/NoisePicture.h"

namespace vx::testing {

inline PixelBuffer desktopPicture(int width, int height, std::uint32_t seed) {
  PixelBuffer p = testing::noisePicture(width, height, seed);
  const auto put = [&](int x, int y, std::uint32_t colour) {
    std::uint8_t* t =
        p.bytes.data() + static_cast<std::size_t>(y) * p.bytesPerRow + 4 * static_cast<std::size_t>(x);
    t[0] = static_cast<std::uint8_t>(colour), t[1] = static_cast<std::uint8_t>(colour >> 8);
    t[2] = static_cast<std::uint8_t>(colour >> 16), t[3] = 255;
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (x > width * 3 / 4 && y > height / 2) continue;  // the noise patch (a video playing)
      std::uint32_t colour = y < height / 5 ? 0x2e3440u : x < width / 3 ? 0xe8e8ecu : 0xf4f4f4u;
      if (x == width / 3 + 1) colour = 0xf4f4f5u;  // one code apart in blue alone
      if (y > height / 5 && y % 22 < 8 && (x * 7 + y * 3) % 5 == 0) colour = 0x24292eu;  // lines of text
      if (x == 0 || y == height - 1) colour = 0x000000u;                                 // black and
      if (y == 0) colour = 0xffffffu;  // white at the edges the taps hold
      put(x, y, colour);
    }
  }
  return p;
}

}  // namespace vx::testing
