#include "render/GPU/LayerPixels.h"

#include <algorithm>
#include <cmath>

namespace vx::LayerPixels {

namespace {

// The texture unit's place within a cell, as a software rasteriser (llvmpipe) finds it: 8 bits.
constexpr int kPlaceBits = 8, kPlaceHalf = 1 << (kPlaceBits - 1), kPlaceMask = (1 << kPlaceBits) - 1;
// The pass leaves a pixel alone at or below this cover.
constexpr float kLeastCover = 0.0001f;

float saturate(float x) { return std::clamp(x, 0.0f, 1.0f); }
std::uint8_t toByte(float x) {
  return static_cast<std::uint8_t>(static_cast<int>(std::min(std::max(x, 0.0f), 1.0f) * 255.0f + 0.5f));
}
int lerpByte(int a, int b, int weight) { return a + ((weight * (b - a) + kPlaceHalf) >> kPlaceBits); }

// A canvas pixel's place along one axis of the layer: its texture coordinate (0…1 across the
// texels) as the cell's two texels, held on the edge, and the place between them; `inside` false
// where the pass draws nothing.
struct Cell {
  bool inside = false;
  int first = 0, second = 0, weight = 0;
};
Cell cellAt(int pixel, float origin, float size, int texels) {
  const float local = (static_cast<float>(pixel) + 0.5f - origin) / size;
  if (!(local >= 0.0f && local <= 1.0f)) return {};
  const int fixed =
      static_cast<int>(std::nearbyint(local * static_cast<float>(texels << kPlaceBits))) - kPlaceHalf;
  const int cell = fixed >> kPlaceBits;
  return {true, std::clamp(cell, 0, texels - 1), std::clamp(cell + 1, 0, texels - 1), fixed & kPlaceMask};
}

}  // namespace

bool draws(const Layer& layer) { return layer.pixels && layer.pixels->isValid(); }

void resample(const Layer& layer, int width, int height, Resampled& out) {
  constexpr float kByte = 1.0f / 255.0f;
  const BlitUniforms& u = layer.u;
  out.key = layer.key;
  out.u = u;
  out.area = draws(layer) ? PassBounds::blit(u, width, height) : PixelArea{};
  const PixelArea& area = out.area;
  const std::size_t count = static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height);
  for (auto* channel : {&out.red, &out.green, &out.blue, &out.cover}) channel->assign(count, 0.0f);
  if (count == 0) return;
  const PixelBuffer& p = *layer.pixels;
  std::vector<Cell> columns(static_cast<std::size_t>(area.width));
  for (int i = 0; i < area.width; ++i)
    columns[static_cast<std::size_t>(i)] = cellAt(area.x + i, u.origin.x, u.size.x, p.width);
  for (int j = 0; j < area.height; ++j) {
    const Cell down = cellAt(area.y + j, u.origin.y, u.size.y, p.height);
    if (!down.inside) continue;
    const std::uint8_t* top = p.bytes.data() + static_cast<std::size_t>(down.first) * p.bytesPerRow;
    const std::uint8_t* bottom = p.bytes.data() + static_cast<std::size_t>(down.second) * p.bytesPerRow;
    const std::size_t row = static_cast<std::size_t>(j) * static_cast<std::size_t>(area.width);
    for (int i = 0; i < area.width; ++i) {
      const Cell& across = columns[static_cast<std::size_t>(i)];
      if (!across.inside) continue;
      // Where the four texels are clear the pass draws nothing: most of a callout's rectangle.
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
      const float cover = s[3] * u.opacity;
      if (cover <= kLeastCover) continue;
      const float unpremultiply = s[3] > kLeastCover ? 1.0f / s[3] : 0.0f;
      const std::size_t at = row + static_cast<std::size_t>(i);
      out.red[at] = saturate(s[2] * unpremultiply);
      out.green[at] = saturate(s[1] * unpremultiply);
      out.blue[at] = saturate(s[0] * unpremultiply);
      out.cover[at] = cover;
    }
  }
}

void drawRow(std::span<const Resampled* const> layers, int x, int y, int n, std::uint8_t* red,
             std::uint8_t* green, std::uint8_t* blue) {
  constexpr float kByte = 1.0f / 255.0f;
  for (const Resampled* layer : layers) {
    const PixelArea& area = layer->area;
    if (y < area.y || y >= area.y + area.height) continue;
    const int from = std::max(x, area.x), to = std::min(x + n, area.x + area.width);
    const std::size_t row = static_cast<std::size_t>(y - area.y) * static_cast<std::size_t>(area.width);
    for (int px = from; px < to; ++px) {
      const std::size_t at = row + static_cast<std::size_t>(px - area.x);
      const float a = layer->cover[at];
      if (a <= kLeastCover) continue;
      const std::size_t i = static_cast<std::size_t>(px - x);
      // Each layer's pass stores its picture as bytes, which the next one reads.
      red[i] = toByte(red[i] * kByte * (1.0f - a) + layer->red[at] * a);
      green[i] = toByte(green[i] * kByte * (1.0f - a) + layer->green[at] * a);
      blue[i] = toByte(blue[i] * kByte * (1.0f - a) + layer->blue[at] * a);
    }
  }
}

std::vector<const Resampled*> Kept::resampled(std::span<const Layer> layers, int width, int height) {
  std::erase_if(kept_, [](const Entry& e) { return e.layer->cover.size() > kMostKeptPixels / 2; });
  ++clock_;
  std::vector<const Resampled*> found;
  for (const Layer& layer : layers) {
    const PixelArea area = draws(layer) ? PassBounds::blit(layer.u, width, height) : PixelArea{};
    const auto same = std::ranges::find_if(kept_, [&](const Entry& e) {
      return !layer.key.empty() && e.layer->key == layer.key && e.layer->u == layer.u &&
             e.layer->area == area;
    });
    if (same != kept_.end()) {
      same->used = clock_;
      found.push_back(same->layer.get());
      continue;
    }
    // The oldest not drawn by this call, or a new one.
    auto slot = std::ranges::min_element(kept_, {}, &Entry::used);
    if (kept_.size() < kMostKept || slot == kept_.end() || slot->used == clock_) {
      kept_.push_back({std::make_unique<Resampled>(), 0});
      slot = kept_.end() - 1;
    }
    resample(layer, width, height, *slot->layer);
    slot->used = clock_;
    found.push_back(slot->layer.get());
  }
  // What this call did not draw goes once there are too many, or too many pixels.
  std::size_t pixels = 0, count = kept_.size();
  for (const Entry& e : kept_) pixels += e.layer->cover.size();
  std::erase_if(kept_, [&](const Entry& e) {
    if (e.used == clock_ || (count <= kMostKept && pixels <= kMostKeptPixels)) return false;
    pixels -= e.layer->cover.size();
    --count;
    return true;
  });
  return found;
}

}  // namespace vx::LayerPixels
