#include "render/GPU/PointerPixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vx::PointerPixels {

namespace {

// The program's styles and click effects that are not a shape of their own.
constexpr int kGlowStyle = 4, kSpotlightStyle = 6;
constexpr int kDimmingClick = 4, kPrismClick = 5;

struct Colour {
  float r = 0, g = 0, b = 0;
};

// std::clamp's values, NaN too, written as a vector's min and max.
[[gnu::always_inline]] inline float saturate(float x) { return std::min(std::max(x, 0.0f), 1.0f); }
float mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }
Colour mix(Colour a, Colour b, float t) { return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)}; }
Colour scaled(Colour c, float s) { return {c.r * s, c.g * s, c.b * s}; }
[[gnu::always_inline]] inline float sstep(float e0, float e1, float x) {
  const float t = saturate((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}
[[gnu::always_inline]] inline float length(float x, float y) { return std::sqrt(x * x + y * y); }

constexpr std::array<std::array<float, 2>, 7> kArrow{{{0.000f, 0.000f},
                                                      {0.000f, 0.720f},
                                                      {0.190f, 0.553f},
                                                      {0.302f, 0.830f},
                                                      {0.441f, 0.770f},
                                                      {0.331f, 0.498f},
                                                      {0.560f, 0.498f}}};

[[gnu::always_inline]] inline float arrowDistance(float px, float py) {
  float d = px * px + py * py;
  float s = 1.0f;
  // Each edge from vertex j to vertex i, in the vertices' order: written out rather than looped,
  // so that a vector of pixels goes through them without a branch.
  const auto edge = [&](std::size_t i, std::size_t j) {
    const float ex = kArrow[j][0] - kArrow[i][0], ey = kArrow[j][1] - kArrow[i][1];
    const float wx = px - kArrow[i][0], wy = py - kArrow[i][1];
    const float t = saturate((wx * ex + wy * ey) / (ex * ex + ey * ey));
    const float bx = wx - ex * t, by = wy - ey * t;
    d = std::min(d, bx * bx + by * by);
    const bool c0 = py >= kArrow[i][1], c1 = (py < kArrow[j][1]), c2 = (ex * wy > ey * wx);
    // The edge is crossed where all three hold or none does.
    s = (c0 == c1) & (c1 == c2) ? -s : s;
  };
  [&]<std::size_t... I>(std::index_sequence<I...>) { (edge(I, I == 0 ? kArrow.size() - 1 : I - 1), ...); }
  (std::make_index_sequence<kArrow.size()>{});
  return s * std::sqrt(d);
}

[[gnu::always_inline]] inline float shapeDistance(int style, float px, float py, float x, float y,
                                                  float size) {
  const float d = length(px - x, py - y);
  if (style == 0) return arrowDistance((px - x) / size, (py - y) / size) * size;
  if (style == 1) return d - size * 0.34f;
  if (style == 2) return d - size * 0.30f;
  if (style == 3) {
    const float w = std::max(size * 0.09f, 1.5f);
    return std::abs(d - size * 0.34f) - w * 0.5f;
  }
  if (style == 4) return d - size * 0.28f;
  return d - size * 0.16f;
}

float fract(float x) { return x - std::floor(x); }
Colour hueColour(float h) {
  const auto channel = [&](float offset) {
    return saturate(std::abs(fract(h + offset) * 6.0f - 3.0f) - 1.0f);
  };
  return {channel(0.0f), channel(2.0f / 3.0f), channel(1.0f / 3.0f)};
}

Colour rgb(const Float4& c) { return {c.x, c.y, c.z}; }

Colour clickOver(const CursorUniforms& u, float px, float py, Colour colour) {
  const float radius = u.clickRadius;
  const float dist = length(px - u.position.x, py - u.position.y);
  Colour tint = rgb(u.clickColor);
  float a = 0.0f;
  if (u.clickEffect == 1) {
    a = (1.0f - sstep(0.0f, radius * 0.35f, std::abs(dist - radius))) * u.clickOpacity;
  } else if (u.clickEffect == 2) {
    a = (1.0f - sstep(radius * 0.6f, radius, dist)) * u.clickOpacity;
  } else if (u.clickEffect == 3) {
    const float w = std::max(radius * 0.10f, 1.5f);
    a = (1.0f - sstep(w * 0.5f, w, std::abs(dist - radius))) * u.clickOpacity;
  } else if (u.clickEffect == kPrismClick) {
    const float angle = std::atan2(py - u.position.y, px - u.position.x) / 6.28318530718f;
    const float w = std::max(radius * 0.16f, 1.5f);
    const float lead = std::abs(dist - radius), trail = std::abs(dist - radius * 0.62f);
    a = saturate((1.0f - sstep(0.0f, w, lead)) + (1.0f - sstep(0.0f, w * 0.8f, trail)) * 0.65f +
                 (1.0f - sstep(0.0f, radius * 0.45f, lead)) * 0.25f) *
        u.clickOpacity;
    tint = mix(hueColour(angle + u.clickProgress * 0.6f), Colour{1, 1, 1}, 0.18f);
  }
  if (u.clickEffect == kDimmingClick) {
    const float v = sstep(radius * 0.7f, radius * 2.2f, dist);
    return mix(colour, scaled(colour, 0.45f), v * u.clickOpacity);
  }
  return mix(colour, tint, u.clickEffect == kPrismClick ? a : a * u.clickColor.w);
}

// Where the pointer's shapes (every copy along its velocity) may cover a pixel: beyond it each
// shape lies further than its soft edge and its outline reach, and draws nothing. The same about
// one copy of the shape, from its position: `left` to `right` across and `top` to `bottom` down.
struct ShapeBox {
  float x0, y0, x1, y1;
  float left, top, right, bottom;
  bool holds(float px, float py) const { return px >= x0 && px <= x1 && py >= y0 && py <= y1; }
  bool copyHolds(float x, float y, float px, float py) const {
    return px >= x + left && px <= x + right && py >= y + top && py <= y + bottom;
  }
};

ShapeBox shapeBox(const CursorUniforms& u) {
  const float size = u.cursorSize;
  const float margin = 1.5f + std::max(size * 0.055f, 1.0f) * 0.5f;
  float left, top, right, bottom;
  if (u.style == 0) {
    left = top = -margin;
    right = 0.56f * size + margin;
    bottom = 0.83f * size + margin;
  } else {
    const float reach = size * 0.34f + std::max(size * 0.09f, 1.5f) * 0.5f + margin;
    left = top = -reach;
    right = bottom = reach;
  }
  const float x = u.position.x, y = u.position.y;
  const float vx = u.velocity.x, vy = u.velocity.y;
  return {std::min(x, x - vx) + left,
          std::min(y, y - vy) + top,
          std::max(x, x - vx) + right,
          std::max(y, y - vy) + bottom,
          left,
          top,
          right,
          bottom};
}

// The glow or the spotlight around the pointer, over every pixel its pass reaches.
Colour lit(const CursorUniforms& u, float px, float py, Colour colour) {
  const float size = u.cursorSize;
  const float x = u.position.x, y = u.position.y;
  if (u.style == kGlowStyle) {
    const float r = size * 0.28f;
    const float g = 1.0f - sstep(r, r * 3.4f, length(px - x, py - y));
    colour = mix(colour, rgb(u.fillColor), g * 0.35f * u.opacity);
  } else if (u.style == kSpotlightStyle) {
    const float r = size * 2.6f;
    const float v = sstep(r * 0.55f, r, length(px - x, py - y));
    colour = mix(colour, scaled(colour, 0.35f), v * u.opacity);
  }
  return colour;
}

int copiesOf(const CursorUniforms& u) {
  const float travel = length(u.velocity.x, u.velocity.y);
  return travel > 1.5f ? static_cast<int>(std::clamp(travel / 2.0f, 3.0f, 16.0f)) : 1;
}

// The shapes' fill and outline, summed over the `taps` copies, over a pixel.
Colour covered(const CursorUniforms& u, float fill, float outline, int taps, Colour colour) {
  fill /= static_cast<float>(taps);
  outline /= static_cast<float>(taps);
  if (fill > 0.001f) colour = mix(colour, rgb(u.fillColor), fill * u.opacity * u.fillColor.w);
  if (outline > 0.001f && u.strokeColor.w > 0.001f)
    colour = mix(colour, rgb(u.strokeColor), outline * u.opacity * u.strokeColor.w);
  return colour;
}

Colour pointerOver(const CursorUniforms& u, const ShapeBox& box, float px, float py, Colour colour) {
  colour = lit(u, px, py, colour);
  if (!box.holds(px, py)) return colour;
  const float size = u.cursorSize;
  const int taps = copiesOf(u);
  const float stroke = std::max(size * 0.055f, 1.0f);
  float fill = 0.0f, outline = 0.0f;
  for (int i = 0; i < taps; ++i) {
    const float k = taps == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(taps - 1) - 1.0f;
    const float cx = u.position.x + u.velocity.x * k, cy = u.position.y + u.velocity.y * k;
    // A copy whose shape lies beyond the pixel's reach adds exactly nothing to either sum: only the
    // few copies near the pixel are measured.
    if (!box.copyHolds(cx, cy, px, py)) continue;
    const float shape = shapeDistance(u.style, px, py, cx, cy, size);
    fill += 1.0f - sstep(-1.0f, 1.0f, shape);
    outline += 1.0f - sstep(-1.0f, 1.0f, std::abs(shape) - stroke * 0.5f);
  }
  return covered(u, fill, outline, taps, colour);
}

// saturate(x) · 255 rounded half away from zero, as lround() rounds it, without the call: the
// value's fraction is exact below 2^23.
std::uint8_t toByte(float x) {
  const float scaled = saturate(x) * 255.0f;
  const int whole = static_cast<int>(scaled);
  return static_cast<std::uint8_t>(whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

// The pixels a pass's shapes are measured for at once: their sums are held in the stack.
constexpr int kRun = 64;

// For pixels `px[0]` … `px[n - 1]` of the row at `py` (n at most kRun), the fill and outline
// covers of every copy of the pointer along its velocity, summed in the copies' order: the sums
// pointerOver() makes one pixel at a time, with a copy that does not reach a pixel adding nothing
// to it. One copy at a time over all the pixels, so that the compiler measures them in vectors;
// the products and sums round one by one as the scalar ones do (this file has no contraction).
template <int Style>
[[gnu::always_inline]] inline void coverSums(const CursorUniforms& u, const ShapeBox& box, int taps,
                                             const float* __restrict px, float py, int n,
                                             float* __restrict fill, float* __restrict outline) {
  const float size = u.cursorSize;
  const float stroke = std::max(size * 0.055f, 1.0f);
  for (int i = 0; i < n; ++i) fill[i] = outline[i] = 0.0f;
  if (py < box.y0 || py > box.y1) return;
  for (int t = 0; t < taps; ++t) {
    const float k = taps == 1 ? 0.0f : static_cast<float>(t) / static_cast<float>(taps - 1) - 1.0f;
    const float cx = u.position.x + u.velocity.x * k, cy = u.position.y + u.velocity.y * k;
    // The copy's rows are the same for every pixel of this one.
    if (!(py >= cy + box.top && py <= cy + box.bottom)) continue;
    for (int i = 0; i < n; ++i) {
      const float x = px[i];
      const bool held = (x >= box.x0) & (x <= box.x1) & (x >= cx + box.left) & (x <= cx + box.right);
      const float shape = shapeDistance(Style, x, py, cx, cy, size);
      const float f = 1.0f - sstep(-1.0f, 1.0f, shape);
      const float o = 1.0f - sstep(-1.0f, 1.0f, std::abs(shape) - stroke * 0.5f);
      fill[i] += held ? f : 0.0f;
      outline[i] += held ? o : 0.0f;
    }
  }
}

__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void measureCovers(
    const CursorUniforms& u, const ShapeBox& box, int taps, const float* px, float py, int n, float* fill,
    float* outline) {
  // Styles 0 to 4 measure shapes of their own; every other the small dot.
  // Inlined, so that the shapes are measured with the clone's vectors.
  const auto style = [&]<int... Known>(std::integer_sequence<int, Known...>) __attribute__((always_inline)) {
    const bool known =
        ((u.style == Known && (coverSums<Known>(u, box, taps, px, py, n, fill, outline), true)) || ...);
    if (!known) coverSums<5>(u, box, taps, px, py, n, fill, outline);
  };
  style(std::make_integer_sequence<int, 5>{});
}

// The span of a row's `n` pixels from column `x` that pass `u` may change, and whether it draws.
struct PassSpan {
  bool draws = false, click = false, pointer = false;
  int from = 0, to = 0;
};

PassSpan spanOf(const CursorUniforms& u, const ShapeBox& box, int x, float py, int n) {
  PassSpan span;
  span.click = u.clickEffect != 0 && u.clickRadius > 0.5f && u.clickOpacity > 0.001f;
  span.pointer = u.opacity > 0.001f && u.cursorSize > 0.5f;
  if (!span.click && !span.pointer) return span;
  // Without a click, a glow or a spotlight, the pass changes only the pixels in its shapes' box:
  // beyond it each byte is read and stored again as it was.
  const bool reachesAll = span.click || u.style == kGlowStyle || u.style == kSpotlightStyle;
  span.to = n;
  if (!reachesAll) {
    if (py < box.y0 || py > box.y1) return span;
    const auto centre = [&](int i) { return static_cast<float>(x + i) + 0.5f; };
    while (span.from < n && centre(span.from) < box.x0) ++span.from;
    span.to = span.from;
    while (span.to < n && centre(span.to) <= box.x1) ++span.to;
  }
  span.draws = true;
  return span;
}

}  // namespace

void drawRow(std::span<const CursorUniforms> passes, int x, int y, int n, std::uint8_t* red,
             std::uint8_t* green, std::uint8_t* blue) {
  const float py = static_cast<float>(y) + 0.5f;
  std::array<float, kRun> px, fill, outline;
  for (const CursorUniforms& u : passes) {
    const ShapeBox box = shapeBox(u);
    const PassSpan span = spanOf(u, box, x, py, n);
    if (!span.draws) continue;
    const int taps = copiesOf(u);
    for (int start = span.from; start < span.to; start += kRun) {
      const int count = std::min(kRun, span.to - start);
      for (int i = 0; i < count; ++i)
        px[static_cast<std::size_t>(i)] = static_cast<float>(x + start + i) + 0.5f;
      if (span.pointer) measureCovers(u, box, taps, px.data(), py, count, fill.data(), outline.data());
      for (int k = 0; k < count; ++k) {
        const std::size_t i = static_cast<std::size_t>(start + k), j = static_cast<std::size_t>(k);
        Colour c{red[i] / 255.0f, green[i] / 255.0f, blue[i] / 255.0f};
        if (span.click) c = clickOver(u, px[j], py, c);
        if (span.pointer) c = covered(u, fill[j], outline[j], taps, lit(u, px[j], py, c));
        // Each pass stores its picture as bytes, which the next one reads.
        red[i] = toByte(c.r);
        green[i] = toByte(c.g);
        blue[i] = toByte(c.b);
      }
    }
  }
}

void drawRowOneByOne(std::span<const CursorUniforms> passes, int x, int y, int n, std::uint8_t* red,
                     std::uint8_t* green, std::uint8_t* blue) {
  const float py = static_cast<float>(y) + 0.5f;
  for (const CursorUniforms& u : passes) {
    const ShapeBox box = shapeBox(u);
    const PassSpan span = spanOf(u, box, x, py, n);
    if (!span.draws) continue;
    for (int i = span.from; i < span.to; ++i) {
      const float px = static_cast<float>(x + i) + 0.5f;
      Colour c{red[i] / 255.0f, green[i] / 255.0f, blue[i] / 255.0f};
      if (span.click) c = clickOver(u, px, py, c);
      if (span.pointer) c = pointerOver(u, box, px, py, c);
      // Each pass stores its picture as bytes, which the next one reads.
      red[i] = toByte(c.r);
      green[i] = toByte(c.g);
      blue[i] = toByte(c.b);
    }
  }
}

}  // namespace vx::PointerPixels
