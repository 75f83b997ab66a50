#include "render/GPU/BackgroundBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vx::BackgroundBlur {

namespace {

// One running-sum box pass of half width r over `count` pixels `stride` bytes apart, edge texels
// repeated past both ends.
void boxLine(std::uint8_t* first, int count, std::ptrdiff_t stride, int r, std::vector<std::uint32_t>& line) {
  line.resize(static_cast<std::size_t>(count) * 4);
  for (int i = 0; i < count; ++i) {
    for (int c = 0; c < 4; ++c) line[static_cast<std::size_t>(i) * 4 + c] = first[i * stride + c];
  }
  const auto at = [&](int i, int c) { return line[static_cast<std::size_t>(std::clamp(i, 0, count - 1)) * 4 + c]; };
  const std::uint32_t width = static_cast<std::uint32_t>(2 * r + 1);
  for (int c = 0; c < 4; ++c) {
    std::uint32_t sum = 0;
    for (int k = -r; k <= r; ++k) sum += at(k, c);
    for (int i = 0; i < count; ++i) {
      first[i * stride + c] = static_cast<std::uint8_t>((sum + width / 2) / width);
      sum += at(i + r + 1, c);
      sum -= at(i - r, c);
    }
  }
}

}  // namespace

void apply(PixelBuffer& picture, double radius) {
  if (!(radius > 0.5) || !picture.isValid()) return;
  // Three boxes of width w give the variance of a Gaussian of sigma when w² = 4σ² + 1.
  const int r = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * radius * radius + 1) - 1) / 2)));
  std::vector<std::uint32_t> line;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < picture.height; ++y) {
      boxLine(picture.bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.bytesPerRow), picture.width, 4, r, line);
    }
    for (int x = 0; x < picture.width; ++x) {
      boxLine(picture.bytes.data() + static_cast<std::size_t>(x) * 4, picture.height, picture.bytesPerRow, r, line);
    }
  }
}

}  // namespace vx::BackgroundBlur
