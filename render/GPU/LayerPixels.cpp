#include "render/GPU/LayerPixels.h"

#include <algorithm>
#include <cmath>

namespace vx::LayerPixels {

namespace {

// The texture unit's place within a cell, as a software rasteriser (llvmpipe) finds it: 8 bits.
constexpr int kPlaceBits = 8, kPlaceHalf = 1 << (kPlaceBits - 1), kPlaceMask = (1 << kPlaceBits) - 1;

float saturate(float x) { return std::clamp(x, 0.0f, 1.0f); }
float mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }
std::uint8_t toByte(float x) {
  return static_cast<std::uint8_t>(static_cast<int>(saturate(x) * 255.0f + 0.5f));
}
int lerpByte(int a, int b, int weight) { return a + ((weight * (b - a) + kPlaceHalf) >> kPlaceBits); }

// A texture coordinate (0…1 across `texels`) as the cell's first texel and the place within it,
// both texels held on the edge.
struct Cell {
  int first, second, weight;
};
Cell cellAt(float coordinate, int texels) {
  const int fixed =
      static_cast<int>(std::nearbyint(coordinate * static_cast<float>(texels << kPlaceBits))) - kPlaceHalf;
  const int cell = fixed >> kPlaceBits;
  return {std::clamp(cell, 0, texels - 1), std::clamp(cell + 1, 0, texels - 1), fixed & kPlaceMask};
}

}  // namespace

void drawRow(std::span<const Layer> layers, int x, int y, int n, std::uint8_t* red, std::uint8_t* green,
             std::uint8_t* blue) {
  constexpr float kByte = 1.0f / 255.0f;
  const float py = static_cast<float>(y) + 0.5f;
  for (const Layer& layer : layers) {
    if (!layer.pixels || !layer.pixels->isValid()) continue;
    const BlitUniforms& u = layer.u;
    const PixelBuffer& p = *layer.pixels;
    const float localY = (py - u.origin.y) / u.size.y;
    if (!(localY >= 0.0f && localY <= 1.0f)) continue;
    const Cell down = cellAt(localY, p.height);
    const std::uint8_t* top = p.bytes.data() + static_cast<std::size_t>(down.first) * p.bytesPerRow;
    const std::uint8_t* bottom = p.bytes.data() + static_cast<std::size_t>(down.second) * p.bytesPerRow;
    for (int i = 0; i < n; ++i) {
      const float px = static_cast<float>(x + i) + 0.5f;
      const float localX = (px - u.origin.x) / u.size.x;
      if (!(localX >= 0.0f && localX <= 1.0f)) continue;
      const Cell across = cellAt(localX, p.width);
      // Where the four texels are clear the pass draws nothing: most of a caption's rectangle.
      if ((top[across.first * 4 + 3] | top[across.second * 4 + 3] | bottom[across.first * 4 + 3] |
           bottom[across.second * 4 + 3]) == 0)
        continue;
      // Blue, green, red, alpha: across each row, then down.
      float s[4];
      for (int c = 0; c < 4; ++c) {
        const int t = lerpByte(top[across.first * 4 + c], top[across.second * 4 + c], across.weight);
        const int b = lerpByte(bottom[across.first * 4 + c], bottom[across.second * 4 + c], across.weight);
        s[c] = static_cast<float>(lerpByte(t, b, down.weight)) * kByte;
      }
      const float a = s[3] * u.opacity;
      if (a <= 0.0001f) continue;
      const float unpremultiply = s[3] > 0.0001f ? 1.0f / s[3] : 0.0f;
      // Each layer's pass stores its picture as bytes, which the next one reads.
      red[i] = toByte(mix(red[i] * kByte, saturate(s[2] * unpremultiply), a));
      green[i] = toByte(mix(green[i] * kByte, saturate(s[1] * unpremultiply), a));
      blue[i] = toByte(mix(blue[i] * kByte, saturate(s[0] * unpremultiply), a));
    }
  }
}

}  // namespace vx::LayerPixels
