#include "render/GPU/PointerPixels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vx::PointerPixels {

namespace {

// The program's styles and click effects that are not a shape of their own.
constexpr int kGlowStyle = 4, kSpotlightStyle = 6;
constexpr int kDimmingClick = 4, kPrismClick = 5;

struct Colour {
  float r = 0, g = 0, b = 0;
};

float saturate(float x) { return std::clamp(x, 0.0f, 1.0f); }
float mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }
Colour mix(Colour a, Colour b, float t) { return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)}; }
Colour scaled(Colour c, float s) { return {c.r * s, c.g * s, c.b * s}; }
float sstep(float e0, float e1, float x) {
  const float t = saturate((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}
float length(float x, float y) { return std::sqrt(x * x + y * y); }

constexpr std::array<std::array<float, 2>, 7> kArrow{{{0.000f, 0.000f},
                                                      {0.000f, 0.720f},
                                                      {0.190f, 0.553f},
                                                      {0.302f, 0.830f},
                                                      {0.441f, 0.770f},
                                                      {0.331f, 0.498f},
                                                      {0.560f, 0.498f}}};

float arrowDistance(float px, float py) {
  float d = px * px + py * py;
  float s = 1.0f;
  for (std::size_t i = 0, j = 6; i < 7; j = i, ++i) {
    const float ex = kArrow[j][0] - kArrow[i][0], ey = kArrow[j][1] - kArrow[i][1];
    const float wx = px - kArrow[i][0], wy = py - kArrow[i][1];
    const float t = saturate((wx * ex + wy * ey) / (ex * ex + ey * ey));
    const float bx = wx - ex * t, by = wy - ey * t;
    d = std::min(d, bx * bx + by * by);
    const bool c0 = py >= kArrow[i][1], c1 = (py < kArrow[j][1]), c2 = (ex * wy > ey * wx);
    if ((c0 && c1 && c2) || (!c0 && !c1 && !c2)) s = -s;
  }
  return s * std::sqrt(d);
}

float shapeDistance(int style, float px, float py, float x, float y, float size) {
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

Colour pointerOver(const CursorUniforms& u, const ShapeBox& box, float px, float py, Colour colour) {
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
  if (!box.holds(px, py)) return colour;
  const float travel = length(u.velocity.x, u.velocity.y);
  const int taps = travel > 1.5f ? static_cast<int>(std::clamp(travel / 2.0f, 3.0f, 16.0f)) : 1;
  const float stroke = std::max(size * 0.055f, 1.0f);
  float fill = 0.0f, outline = 0.0f;
  for (int i = 0; i < taps; ++i) {
    const float k = taps == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(taps - 1) - 1.0f;
    const float cx = x + u.velocity.x * k, cy = y + u.velocity.y * k;
    // A copy whose shape lies beyond the pixel's reach adds exactly nothing to either sum: only the
    // few copies near the pixel are measured.
    if (!box.copyHolds(cx, cy, px, py)) continue;
    const float shape = shapeDistance(u.style, px, py, cx, cy, size);
    fill += 1.0f - sstep(-1.0f, 1.0f, shape);
    outline += 1.0f - sstep(-1.0f, 1.0f, std::abs(shape) - stroke * 0.5f);
  }
  fill /= static_cast<float>(taps);
  outline /= static_cast<float>(taps);
  if (fill > 0.001f) colour = mix(colour, rgb(u.fillColor), fill * u.opacity * u.fillColor.w);
  if (outline > 0.001f && u.strokeColor.w > 0.001f)
    colour = mix(colour, rgb(u.strokeColor), outline * u.opacity * u.strokeColor.w);
  return colour;
}

// saturate(x) · 255 rounded half away from zero, as lround() rounds it, without the call: the
// value's fraction is exact below 2^23.
std::uint8_t toByte(float x) {
  const float scaled = saturate(x) * 255.0f;
  const int whole = static_cast<int>(scaled);
  return static_cast<std::uint8_t>(whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

}  // namespace

void drawRow(std::span<const CursorUniforms> passes, int x, int y, int n, std::uint8_t* red,
             std::uint8_t* green, std::uint8_t* blue) {
  const float py = static_cast<float>(y) + 0.5f;
  for (const CursorUniforms& u : passes) {
    const bool click = u.clickEffect != 0 && u.clickRadius > 0.5f && u.clickOpacity > 0.001f;
    const bool pointer = u.opacity > 0.001f && u.cursorSize > 0.5f;
    if (!click && !pointer) continue;
    const ShapeBox box = shapeBox(u);
    // Without a click, a glow or a spotlight, the pass changes only the pixels in its shapes' box:
    // beyond it each byte is read and stored again as it was.
    const bool reachesAll = click || u.style == kGlowStyle || u.style == kSpotlightStyle;
    int from = 0, to = n;
    if (!reachesAll) {
      if (py < box.y0 || py > box.y1) continue;
      const auto centre = [&](int i) { return static_cast<float>(x + i) + 0.5f; };
      while (from < n && centre(from) < box.x0) ++from;
      to = from;
      while (to < n && centre(to) <= box.x1) ++to;
    }
    for (int i = from; i < to; ++i) {
      const float px = static_cast<float>(x + i) + 0.5f;
      Colour c{red[i] / 255.0f, green[i] / 255.0f, blue[i] / 255.0f};
      if (click) c = clickOver(u, px, py, c);
      if (pointer) c = pointerOver(u, box, px, py, c);
      // Each pass stores its picture as bytes, which the next one reads.
      red[i] = toByte(c.r);
      green[i] = toByte(c.g);
      blue[i] = toByte(c.b);
    }
  }
}

}  // namespace vx::PointerPixels
