#include "render/GPU/SurroundPlanes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace vx::SurroundPlanes {

namespace {

// The kernel's constants (composite.comp, common.glsl, planesOutput.glsl).
constexpr std::int32_t kSolidBackground = 0, kLinearBackground = 1, kRadialBackground = 2;
constexpr std::int32_t kMeshBackground = 3;
constexpr std::int32_t kNoFrame = 0;
constexpr float kWeightRed = 0.2126f, kWeightGreen = 0.7152f, kWeightBlue = 0.0722f;
constexpr float kLumaFloor = 16.0f, kLumaSpan = 219.0f, kChromaMiddle = 128.0f, kChromaSpan = 224.0f;
constexpr float kBlueDivisor = 1.8556f, kRedDivisor = 1.5748f;
constexpr float kByte = 1.0f / 255.0f;

// Written for the compiler to vectorise (this file is built with -O3 and without contracting a
// multiply and an add into one: the noise's hash must round as the kernel's does).
#define VX_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))

// The surround's rows are worked out in whole runs of columns, the columns past an area's end
// thrown away: the compiler's loops that write bytes take 64 columns and then 32 at a time, and
// the narrow columns beside the picture would otherwise end each row in their scalar remainder,
// which costs about as much as the rest of the row.
constexpr int kRun = 32;
constexpr int wholeRuns(int n, int run = kRun) { return (n + run - 1) / run * run; }

inline float saturate(float x) { return std::min(std::max(x, 0.0f), 1.0f); }
inline float mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }
inline float fract(float x) { return x - std::floor(x); }

inline float hash21(float x, float y) {
  x = fract(x * 123.34f);
  y = fract(y * 456.21f);
  const float d = x * (x + 45.32f) + y * (y + 45.32f);
  x += d;
  y += d;
  return fract(x * y);
}

inline float linearToSrgb(float c) {
  const float q = std::sqrt(std::sqrt(std::max(c, 0.0f)));
  const float curve =
      -0.0597390114f +
      q * (0.141958263f +
           q * (1.35457265f +
                q * (-0.825280017f + q * (0.621002284f + q * (-0.294247637f + q * 0.0617343075f)))));
  return c <= 0.0031308f ? c * 12.92f : curve;
}

inline float sstep(float e0, float e1, float x) {
  const float t = saturate((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

inline float sdRoundedBox(float px, float py, float hx, float hy, float r) {
  const float qx = std::abs(px) - hx + r, qy = std::abs(py) - hy + r;
  const float mx = std::max(qx, 0.0f), my = std::max(qy, 0.0f);
  return std::sqrt(mx * mx + my * my) + std::min(std::max(qx, qy), 0.0f) - r;
}

// The renderer's background colours in linear light (KernelSet's bgLight).
float linearLight(float c) {
  return c <= 0.04045f ? c / 12.92f : static_cast<float>(std::pow((c + 0.055) / 1.055, 2.4));
}

// What one row's pixels need of the record, worked out once a frame.
struct Look {
  // The mesh's noise drifts with time.
  float canvasWidth, canvasHeight, drift;
  std::array<std::array<float, 3>, 4> light;
  float centreX, centreY, halfWidth, halfHeight, radius;
  bool shadow;
  float shadowCentreY, shadowRadius, shadowOpacity;
  std::array<float, 3> shadowColour;
  bool border;
  float borderHalf, borderAlpha;
  std::array<float, 3> borderColour;
  std::int32_t mode;
  float paramX, paramY;
  std::array<float, 3> solid;
};

Look lookOf(const CompositeUniforms& u) {
  Look k{};
  k.canvasWidth = u.canvasSize.x;
  k.canvasHeight = u.canvasSize.y;
  k.drift = u.time * 0.02f;
  const Float4* colours[] = {&u.bgColor0, &u.bgColor1, &u.bgColor2, &u.bgColor3};
  for (int i = 0; i < 4; ++i)
    k.light[i] = {linearLight(colours[i]->x), linearLight(colours[i]->y), linearLight(colours[i]->z)};
  k.centreX = u.clipOrigin.x + u.clipSize.x * 0.5f;
  k.centreY = u.clipOrigin.y + u.clipSize.y * 0.5f;
  k.halfWidth = u.clipSize.x * 0.5f;
  k.halfHeight = u.clipSize.y * 0.5f;
  k.radius = std::min(u.cornerRadius, std::min(k.halfWidth, k.halfHeight));
  k.shadow = u.shadowRadius > 0.5f && u.shadowOpacity > 0.001f;
  k.shadowCentreY = k.centreY + u.shadowOffsetY;
  k.shadowRadius = u.shadowRadius;
  k.shadowOpacity = u.shadowOpacity;
  k.shadowColour = {u.shadowColor.x, u.shadowColor.y, u.shadowColor.z};
  k.border = u.borderWidth > 0.05f;
  k.borderHalf = u.borderWidth * 0.5f;
  k.borderAlpha = u.borderColor.w;
  k.borderColour = {u.borderColor.x, u.borderColor.y, u.borderColor.z};
  k.mode = u.bgMode;
  k.paramX = u.bgParam.x;
  k.paramY = u.bgParam.y;
  k.solid = {u.bgColor0.x, u.bgColor0.y, u.bgColor0.z};
  return k;
}

inline std::uint8_t toByte(float x) {
  return static_cast<std::uint8_t>(static_cast<int>(saturate(x) * 255.0f + 0.5f));
}

// What a row's pixels share between their three channels: how far each is inside the picture's
// clip, its border's and shadow's cover, where it reads the mesh's corners and its dither.
struct RowCover {
  std::vector<float> inside, border, shade, noise, wx, wy, dither;
  void resize(std::size_t n) {
    for (auto* v : {&inside, &border, &shade, &noise, &wx, &wy, &dither}) v->resize(n);
  }
};

// The terms of a pixel's noise and dither that depend on its column alone, the same on every row
// and frame: worked out once for a run of columns rather than once a pixel.
struct ColumnTerms {
  int first = 0;
  float canvasWidth = 0;
  // The pixel's u, and 3u where the mesh's noise reads it.
  std::vector<float> u, noiseX;
  // hash21()'s first steps for the dither at the pixel's centre: fract(x · 123.34), and that
  // times itself plus 45.32.
  std::vector<float> hashX, hashXSquare;

  bool holds(int from, int count, float width) const {
    return first == from && u.size() == static_cast<std::size_t>(count) && canvasWidth == width;
  }
  void make(int from, int count, float width) {
    first = from;
    canvasWidth = width;
    for (auto* v : {&u, &noiseX, &hashX, &hashXSquare}) v->resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const float px = static_cast<float>(from + i) + 0.5f;
      const auto at = static_cast<std::size_t>(i);
      u[at] = px / width;
      noiseX[at] = u[at] * 3.0f;
      hashX[at] = fract(px * 123.34f);
      hashXSquare[at] = hashX[at] * (hashX[at] + 45.32f);
    }
  }
};

// The mesh's noise over the row's pixels `from` to `to` that lie in the cell of its lattice at
// `ix`, whose hashes are `a` to `d`, `fy` the row's place between them; the others keep theirs, so
// that a cell's loop may run over whole runs of columns beyond its ends.
VX_VECTOR_CLONES
void noiseInCell(const float* __restrict noiseX, int from, int to, float drift, float ix, float fy, float a,
                 float b, float c, float d, float* __restrict noise) {
  for (int i = from; i < to; ++i) {
    const float x = noiseX[i] + drift;
    const float cell = std::floor(x);
    float fx = x - cell;
    fx = fx * fx * (3.0f - 2.0f * fx);
    const float n = mix(mix(a, b, fx), mix(c, d, fx), fy);
    noise[i] = cell == ix ? n : noise[i];
  }
}

// The uv the noise moves.
VX_VECTOR_CLONES
void warpByNoise(const float* __restrict u, const float* __restrict noise, int count, float v,
                 float* __restrict wx, float* __restrict wy) {
  for (int i = 0; i < count; ++i) {
    wx[i] = saturate(u[i] + (noise[i] - 0.5f) * 0.22f);
    wy[i] = saturate(v + (noise[i] - 0.5f) * 0.22f);
  }
}

// Where a row's columns cross the cells of the mesh's noise: the same on every row of a frame, as
// the noise drifts with time alone. The noise spans three cells across the canvas, so that a row
// crosses four or five.
struct NoiseCells {
  struct Cell {
    int from, to;
    float x;
  };
  std::vector<Cell> cells;

  void make(const ColumnTerms& columns, int count, float drift) {
    cells.clear();
    const float* noiseX = columns.noiseX.data();
    const auto cell = [&](int i) { return std::floor(noiseX[i] + drift); };
    for (int i = 0; i < count;) {
      const float ix = cell(i);
      // The row's x grows with the column: the cell ends where its floor first grows.
      int lo = i + 1, hi = count;
      while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (cell(mid) > ix) {
          hi = mid;
        } else {
          lo = mid + 1;
        }
      }
      cells.push_back({i, lo, ix});
      i = lo;
    }
  }
};

// The mesh's warp along one row (the kernel's valueNoise() and the uv it moves): the four lattice
// hashes of a cell worked out once for it rather than once a pixel (in the vector clones too, for
// their instructions that round to a whole number).
VX_VECTOR_CLONES
void warpRow(const ColumnTerms& columns, const NoiseCells& cells, int count, float v, float drift,
             float* noise, float* wx, float* wy) {
  const float ny = v * 3.0f + drift;
  const float iy = std::floor(ny);
  float fy = ny - iy;
  fy = fy * fy * (3.0f - 2.0f * fy);
  for (const NoiseCells::Cell& cell : cells.cells) {
    const float ix = cell.x;
    noiseInCell(columns.noiseX.data(), cell.from / kRun * kRun, std::min(wholeRuns(cell.to), count), drift,
                ix, fy, hash21(ix, iy), hash21(ix + 1.0f, iy), hash21(ix, iy + 1.0f),
                hash21(ix + 1.0f, iy + 1.0f), noise);
  }
  warpByNoise(columns.u.data(), noise, count, v, wx, wy);
}

// The kernel's hash21(px, py) − ½, in bytes, at the pixels' centres, from their columns' terms.
VX_VECTOR_CLONES
void ditherRow(const float* __restrict hashX, const float* __restrict hashXSquare, int count, float py,
               float* __restrict dither) {
  const float y = fract(py * 456.21f);
  const float ySquare = y * (y + 45.32f);
  for (int i = 0; i < count; ++i) {
    const float d = hashXSquare[i] + ySquare;
    dither[i] = (fract((hashX[i] + d) * (y + d)) - 0.5f) / 255.0f;
  }
}

// How far each pixel of a canvas row near the clip is inside it, and its border's and shadow's
// cover there.
VX_VECTOR_CLONES
void edgeCover(const Look& k, int first, int count, float py, float* __restrict inside,
               float* __restrict border, float* __restrict shade) {
  // The record's values held apart from the rows written, which might otherwise alias them.
  const float centreX = k.centreX, centreY = k.centreY, shadowCentreY = k.shadowCentreY;
  const float halfWidth = k.halfWidth, halfHeight = k.halfHeight, radius = k.radius;
  const float borderHalf = k.borderHalf, borderAlpha = k.borderAlpha;
  const float shadowRadius = k.shadowRadius, shadowOpacity = k.shadowOpacity;
  // Without a shadow or a border their cover is 0, and mixing by it leaves a colour as it is.
  const float hasShadow = k.shadow ? 1.0f : 0.0f, hasBorder = k.border ? 1.0f : 0.0f;
  for (int i = 0; i < count; ++i) {
    const float px = static_cast<float>(first + i) + 0.5f;
    const float d = sdRoundedBox(px - centreX, py - centreY, halfWidth, halfHeight, radius);
    inside[i] = 1.0f - sstep(-1.0f, 1.0f, d);
    border[i] = (1.0f - sstep(-1.0f, 1.0f, std::abs(d) - borderHalf)) * borderAlpha * hasBorder;
    const float sd = sdRoundedBox(px - centreX, py - shadowCentreY, halfWidth, halfHeight, radius);
    const float a = 1.0f - sstep(-shadowRadius * 0.25f, shadowRadius, sd);
    shade[i] = a * a * shadowOpacity * hasShadow;
  }
}

// The kernel's canvasPixel() for pixels the recording never reaches, as far as every channel
// shares it, for one canvas row of `columns`; the mesh's warp only where `warps`.
void coverRow(const Look& k, const ColumnTerms& columns, const NoiseCells& cells, int count, int row,
              bool warps, RowCover& cover) {
  const float py = static_cast<float>(row) + 0.5f;
  const float v = py / k.canvasHeight;
  const float drift = k.drift;
  if (warps) warpRow(columns, cells, count, v, drift, cover.noise.data(), cover.wx.data(), cover.wy.data());
  ditherRow(columns.hashX.data(), columns.hashXSquare.data(), count, py, cover.dither.data());
  // A row farther above or below the clip than its edge's, its border's and its shadow's reach
  // (a pixel more, for the rounding) has none of their cover: only the mesh is read there. Most
  // of the surround is such rows.
  const float clipDistance = std::abs(py - k.centreY) - k.halfHeight;
  const float shadowDistance = std::abs(py - k.shadowCentreY) - k.halfHeight;
  if (clipDistance >= 2.0f + (k.border ? k.borderHalf : 0.0f) &&
      (!k.shadow || shadowDistance >= k.shadowRadius + 1.0f)) {
    const auto n = static_cast<std::ptrdiff_t>(count);
    std::fill_n(cover.inside.begin(), n, 0.0f);
    std::fill_n(cover.border.begin(), n, 0.0f);
    std::fill_n(cover.shade.begin(), n, 0.0f);
    return;
  }
  edgeCover(k, columns.first, count, py, cover.inside.data(), cover.border.data(), cover.shade.data());
}

// The shadow's cover alone, for rows too far above or below the clip for its edge and border.
VX_VECTOR_CLONES
void shadowCover(const Look& k, int first, int count, float py, float* __restrict shade) {
  const float centreX = k.centreX, shadowCentreY = k.shadowCentreY;
  const float halfWidth = k.halfWidth, halfHeight = k.halfHeight, radius = k.radius;
  const float shadowRadius = k.shadowRadius, shadowOpacity = k.shadowOpacity;
  for (int i = 0; i < count; ++i) {
    const float px = static_cast<float>(first + i) + 0.5f;
    const float sd = sdRoundedBox(px - centreX, py - shadowCentreY, halfWidth, halfHeight, radius);
    const float a = 1.0f - sstep(-shadowRadius * 0.25f, shadowRadius, sd);
    shade[i] = a * a * shadowOpacity;
  }
}

// The columns of a surround row [from, to) that the clip's edge, its border or its shadow may
// cover, on whole runs; beyond them only the mesh is read.
struct CoverWindow {
  int from = 0, to = 0;
  // Whether the clip's edge and border may cover it too, or the shadow alone.
  bool edge = false;
  bool isEmpty() const { return from >= to; }
};

// The cover of a surround row's `count` columns (whole runs) where it may be other than none, and
// the dither along all of it.
// Along the clip's straight sides, clear of its corners and its shadow's, a column's distance to the
// clip and to its shadow (sdRoundedBox()) is the same on every row: a pixel's distance down to the
// box's corner circles' centres is then no greater than its distance across, so the box's maximum
// and its rounded term take the one across alone. On such rows the cover of the row before is the
// row's, to the bit.
struct SideCover {
  // The least distance across of the area's columns to the corners' centres.
  float leastAcross = 0;
  // Whether the cover's rows hold one worked out on such a row.
  bool held = false;

  SideCover(const Look& k, int first, int count) {
    leastAcross = std::numeric_limits<float>::infinity();
    for (int i = 0; i < count; ++i) {
      const float px = static_cast<float>(first + i) + 0.5f;
      leastAcross = std::min(leastAcross, std::abs(px - k.centreX) - k.halfWidth + k.radius);
    }
  }
  bool alongSides(const Look& k, float py) const {
    const float down = std::abs(py - k.centreY) - k.halfHeight + k.radius;
    const float shadowDown = std::abs(py - k.shadowCentreY) - k.halfHeight + k.radius;
    return down <= 0.0f && down <= leastAcross && shadowDown <= 0.0f && shadowDown <= leastAcross;
  }
};

CoverWindow surroundCover(const Look& k, const ColumnTerms& columns, int count, int row, RowCover& cover,
                          SideCover& sides) {
  const float py = static_cast<float>(row) + 0.5f;
  ditherRow(columns.hashX.data(), columns.hashXSquare.data(), count, py, cover.dither.data());
  // A pixel farther from the clip than its edge's and border's reach, or its shadow's (a pixel
  // more, for the rounding), across or down, has none of their cover, as coverRow() finds.
  const float edgeReach = 2.0f + (k.border ? k.borderHalf : 0.0f);
  const float shadowReach = k.shadow ? k.shadowRadius + 1.0f : 0.0f;
  const bool edgeRow = std::abs(py - k.centreY) - k.halfHeight < edgeReach;
  const bool shadowRow = k.shadow && std::abs(py - k.shadowCentreY) - k.halfHeight < shadowReach;
  if (!edgeRow && !shadowRow) return {};
  const float reach = std::max(edgeReach, shadowReach) + 1.0f;
  const float left = k.centreX - k.halfWidth - reach - static_cast<float>(columns.first);
  const float right = k.centreX + k.halfWidth + reach - static_cast<float>(columns.first);
  CoverWindow window;
  window.edge = edgeRow;
  window.from = std::clamp(static_cast<int>(std::floor(left)) / kRun * kRun, 0, count);
  window.to = std::clamp(wholeRuns(std::max(static_cast<int>(std::ceil(right)), 0)), 0, count);
  if (window.isEmpty()) return {};
  const auto at = static_cast<std::size_t>(window.from);
  const int first = columns.first + window.from, n = window.to - window.from;
  const bool alongSides = edgeRow && sides.alongSides(k, py);
  if (alongSides && sides.held) return window;
  if (edgeRow) {
    edgeCover(k, first, n, py, cover.inside.data() + at, cover.border.data() + at, cover.shade.data() + at);
  } else {
    shadowCover(k, first, n, py, cover.shade.data() + at);
  }
  sides.held = alongSides;
  return window;
}

// The mesh's colour before its dither (the kernel's linearToSrgb() of the corners mixed at the
// warped uv), one channel.
VX_VECTOR_CLONES
void groundRow(const Look& k, int c, int count, const float* __restrict wx, const float* __restrict wy,
               float* __restrict out) {
  const float l0 = k.light[0][c], l1 = k.light[1][c], l2 = k.light[2][c], l3 = k.light[3][c];
  for (int i = 0; i < count; ++i) {
    const float top = mix(l0, l1, wx[i]);
    const float bottom = mix(l2, l3, wx[i]);
    out[i] = linearToSrgb(mix(top, bottom, wy[i]));
  }
}

// One channel of the row where nothing covers the mesh, rounded to bytes: what channelRow() gives
// with no cover.
VX_VECTOR_CLONES
void meshChannelRow(int count, const float* __restrict ground, const float* __restrict dither,
                    std::uint8_t* __restrict out) {
  for (int i = 0; i < count; ++i) out[i] = toByte(ground[i] + dither[i]);
}

// One channel of the row where the shadow alone covers the mesh: what channelRow() gives with
// neither the clip nor its border over it.
VX_VECTOR_CLONES
void shadowChannelRow(const Look& k, int c, int count, const float* __restrict shade,
                      const float* __restrict ground, const float* __restrict dither,
                      std::uint8_t* __restrict out) {
  const float shadowColour = k.shadowColour[c];
  for (int i = 0; i < count; ++i) out[i] = toByte(mix(ground[i] + dither[i], shadowColour, shade[i]));
}

// One channel of the row from its cover, rounded to bytes.
VX_VECTOR_CLONES
void channelRow(const Look& k, int c, int count, const float* __restrict inside,
                const float* __restrict border, const float* __restrict shade, const float* __restrict ground,
                const float* __restrict dither, std::uint8_t* __restrict out) {
  const float shadowColour = k.shadowColour[c], borderColour = k.borderColour[c];
  for (int i = 0; i < count; ++i) {
    const float in = inside[i];
    const float shaded = mix(ground[i] + dither[i], shadowColour, shade[i]);
    float colour = in < 1.0f ? shaded : 0.0f;
    const float covered = mix(colour, mix(0.0f, borderColour, border[i]), in);
    colour = in > 0.001f ? covered : colour;
    out[i] = toByte(colour);
  }
}

// The same where the recording shows through the clip: its colour (bytes, `layer`) under the
// border, over the mesh and its shadow by the clip's cover, written over `layer`.
VX_VECTOR_CLONES
void edgeChannelRow(const Look& k, int c, int count, const float* __restrict inside,
                    const float* __restrict border, const float* __restrict shade, const float* __restrict wx,
                    const float* __restrict wy, const float* __restrict dither,
                    std::uint8_t* __restrict layer) {
  const float l0 = k.light[0][c], l1 = k.light[1][c], l2 = k.light[2][c], l3 = k.light[3][c];
  const float shadowColour = k.shadowColour[c], borderColour = k.borderColour[c];
  // A solid background is its colour as it is, never through linear light.
  const bool solid = k.mode == kSolidBackground;
  const float flat = k.solid[c];
  for (int i = 0; i < count; ++i) {
    const float in = inside[i];
    const float top = mix(l0, l1, wx[i]);
    const float bottom = mix(l2, l3, wx[i]);
    const float ground = solid ? flat : linearToSrgb(mix(top, bottom, wy[i]));
    const float shaded = mix(ground + dither[i], shadowColour, shade[i]);
    float colour = in < 1.0f ? shaded : 0.0f;
    const float covered = mix(colour, mix(static_cast<float>(layer[i]) * kByte, borderColour, border[i]), in);
    colour = in > 0.001f ? covered : colour;
    layer[i] = toByte(colour);
  }
}

// The kernel's linear and radial gradients and its solid colour along one row, in the mesh's
// terms: the share of the second colour in `wx` (with `wy` 0, the mesh's top row alone), and no
// dither for the solid colour.
void gradientRow(const Look& k, int first, int count, int row, float* __restrict wx, float* __restrict wy,
                 float* __restrict dither) {
  const float v = (static_cast<float>(row) + 0.5f) / k.canvasHeight;
  const float aspect = k.canvasWidth / std::max(k.canvasHeight, 1.0f);
  for (int i = 0; i < count; ++i) {
    const float u = (static_cast<float>(first + i) + 0.5f) / k.canvasWidth;
    float t = 0.0f;
    if (k.mode == kLinearBackground) {
      t = saturate((u - 0.5f) * k.paramX + (v - 0.5f) * k.paramY + 0.5f);
    } else if (k.mode == kRadialBackground) {
      const float dx = (u - k.paramX) * aspect, dy = v - k.paramY;
      t = saturate(std::sqrt(dx * dx + dy * dy) * 1.35f);
    }
    wx[i] = t;
    wy[i] = 0.0f;
    if (k.mode == kSolidBackground) dither[i] = 0.0f;
  }
}

// A code of the planes, floor(x + ½), for x within the planes' range (16…240).
inline std::uint8_t code(float x) { return static_cast<std::uint8_t>(static_cast<int>(x + 0.5f)); }

inline float luma(float r, float g, float b) { return r * kWeightRed + g * kWeightGreen + b * kWeightBlue; }

// A canvas row's bytes into its luma row, as storePlanesBlock() stores them.
VX_VECTOR_CLONES
void lumaRow(const std::uint8_t* __restrict red, const std::uint8_t* __restrict green,
             const std::uint8_t* __restrict blue, int count, std::uint8_t* __restrict out) {
  for (int x = 0; x < count; ++x)
    out[x] = code(kLumaFloor + kLumaSpan * luma(red[x] * kByte, green[x] * kByte, blue[x] * kByte));
}

// Two canvas rows' bytes into their row of chroma, from the mean of each block's four pixels. Every
// row apart (not one array of them), so that the compiler knows none is written and vectorises the
// loop's pairs of bytes.
VX_VECTOR_CLONES
void chromaRow(const std::uint8_t* __restrict r0, const std::uint8_t* __restrict g0,
               const std::uint8_t* __restrict b0, const std::uint8_t* __restrict r1,
               const std::uint8_t* __restrict g1, const std::uint8_t* __restrict b1, int count,
               std::uint8_t* __restrict cb, std::uint8_t* __restrict cr) {
  const auto mean = [&](const std::uint8_t* a, const std::uint8_t* b, int x) {
    float sum = a[2 * x] * kByte;
    sum += a[2 * x + 1] * kByte;
    sum += b[2 * x] * kByte;
    sum += b[2 * x + 1] * kByte;
    return sum / 4.0f;
  };
  for (int x = 0; x < count; ++x) {
    const float r = mean(r0, r1, x), g = mean(g0, g1, x), b = mean(b0, b1, x);
    const float y = luma(r, g, b);
    cb[x] = code(kChromaMiddle + kChromaSpan * (b - y) / kBlueDivisor);
    cr[x] = code(kChromaMiddle + kChromaSpan * (r - y) / kRedDivisor);
  }
}

// Two canvas rows' bytes into their luma rows (`count` pixels) and one row of chroma (`chromaCount`
// blocks), as storePlanesBlock() stores them.
void storeBlocks(const std::array<std::vector<std::uint8_t>, 6>& rows, int count, int chromaCount,
                 std::uint8_t* upper, std::uint8_t* lower, std::uint8_t* cb, std::uint8_t* cr) {
  lumaRow(rows[0].data(), rows[1].data(), rows[2].data(), count, upper);
  lumaRow(rows[3].data(), rows[4].data(), rows[5].data(), count, lower);
  chromaRow(rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data(), rows[4].data(), rows[5].data(),
            chromaCount, cb, cr);
}

}  // namespace

struct Edge::Rows {
  Look look;
  RowCover cover;
  ColumnTerms columns;
  NoiseCells cells;
  // A row's channels, on whole runs of columns.
  std::array<std::vector<std::uint8_t>, 3> channels;
};

Edge::Edge(const CompositeUniforms& u) : rows_(std::make_unique<Rows>(Rows{lookOf(u), {}, {}, {}, {}})) {}
Edge::~Edge() = default;
Edge::Edge(Edge&&) noexcept = default;
Edge& Edge::operator=(Edge&&) noexcept = default;

void Edge::restart(const CompositeUniforms& u) {
  rows_->look = lookOf(u);
  // The noise's cells drift with time: the next row makes them, and the columns, again.
  rows_->columns.u.clear();
}

void Edge::drawRow(int x, int y, int n, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) {
  if (n <= 0) return;
  const int runs = wholeRuns(n);
  const auto wide = static_cast<std::size_t>(runs);
  RowCover& cover = rows_->cover;
  if (cover.inside.size() < wide) cover.resize(wide);
  ColumnTerms& columns = rows_->columns;
  // The other backgrounds' shares of their colours are not the mesh's warp.
  const bool mesh = rows_->look.mode == kMeshBackground;
  if (!columns.holds(x, runs, rows_->look.canvasWidth)) {
    columns.make(x, runs, rows_->look.canvasWidth);
    if (mesh) rows_->cells.make(columns, runs, rows_->look.drift);
  }
  coverRow(rows_->look, columns, rows_->cells, runs, y, mesh, cover);
  if (!mesh) gradientRow(rows_->look, x, runs, y, cover.wx.data(), cover.wy.data(), cover.dither.data());
  std::uint8_t* channels[] = {red, green, blue};
  for (int c = 0; c < 3; ++c) {
    std::vector<std::uint8_t>& row = rows_->channels[static_cast<std::size_t>(c)];
    if (row.size() < wide) row.resize(wide);
    std::copy_n(channels[c], n, row.begin());
    edgeChannelRow(rows_->look, c, runs, cover.inside.data(), cover.border.data(), cover.shade.data(),
                   cover.wx.data(), cover.wy.data(), cover.dither.data(), row.data());
    std::copy_n(row.begin(), n, channels[c]);
  }
}

namespace {
bool drawsOutput(const CompositeUniforms& u, const CompositeVariant& variant,
                 CompositeVariant::Output output) {
  return u.bgMode == kMeshBackground && u.frameMode == kNoFrame && variant.bgMode == kMeshBackground &&
         variant.frameMode == kNoFrame && variant.output == output && u.canvasSize.x > 0 &&
         u.canvasSize.y > 0;
}
}  // namespace

bool draws(const CompositeUniforms& u, const CompositeVariant& variant) {
  return drawsOutput(u, variant, CompositeVariant::Output::planes420);
}

bool draws422p10(const CompositeUniforms& u, const CompositeVariant& variant) {
  return drawsOutput(u, variant, CompositeVariant::Output::planes422p10);
}

bool drawsPicture(const CompositeUniforms& u, const CompositeVariant& variant) {
  return drawsOutput(u, variant, CompositeVariant::Output::picture);
}

bool drawsEdge(const CompositeUniforms& u, const CompositeVariant& variant) {
  const bool known = u.bgMode == kSolidBackground || u.bgMode == kLinearBackground ||
                     u.bgMode == kRadialBackground || u.bgMode == kMeshBackground;
  return known && u.frameMode == kNoFrame && variant.bgMode == u.bgMode && variant.frameMode == kNoFrame &&
         variant.output == CompositeVariant::Output::planes420 && u.canvasSize.x > 0 && u.canvasSize.y > 0;
}

namespace {
bool drawsArea(const CompositeUniforms& u, const PixelArea& area) {
  return !area.isEmpty() && area.x >= 0 && area.y >= 0 && area.x % 2 == 0 && area.y % 2 == 0 &&
         area.width % 2 == 0 && area.height % 2 == 0 && u.canvasSize.x > 0 && u.canvasSize.y > 0;
}
}  // namespace

bool draw(const CompositeUniforms& u, const PixelArea& area, InteriorPlanes::Planes& out) {
  if (!drawsArea(u, area)) return false;
  return draw(u, area, out.resize(area.width, area.height));
}

namespace {
constexpr int kSpan = 16;

// Each span's straight line of colour from its first sample to its last (samples half a span
// apart), a span's columns eight lanes at a time: left to the compiler, it would work eight spans
// at a time and shuffle them into place.
VX_VECTOR_CLONES
void mixSpans(const float* __restrict sampled, int spans, float* __restrict out) {
  using Lanes = float __attribute__((vector_size(32)));
  constexpr int kLanes = 8;
  constexpr Lanes kFirst = {0, 1, 2, 3, 4, 5, 6, 7};
  for (int s = 0; s < spans; ++s) {
    const float a = sampled[2 * s], d = sampled[2 * s + 2] - a;
    for (int k = 0; k < kSpan; k += kLanes) {
      const Lanes line = a + d * ((kFirst + static_cast<float>(k)) / kSpan);
      std::memcpy(out + s * kSpan + k, &line, sizeof line);
    }
  }
}

// The mesh's colour before its dither along a surround row. It changes slowly (the noise's cells
// are a third of the canvas wide), so that it is worked out exactly at every eighth column of the
// canvas and mixed in a straight line across each span of sixteen columns between them; a span
// whose colour at its middle column is not the line's within a fiftieth of a byte, or whose warp
// is held at the canvas's edge at some of its columns and not at others, is worked out column by
// column. The spans lie on the canvas's columns, not an area's, so that an area's bytes are those
// of the same pixels in any wider area.
class MeshGround {
 public:
  MeshGround(const Look& look, int first, int count)
      : look_(look),
        firstSpan_(first / kSpan),
        spans_((first + count + kSpan - 1) / kSpan - first / kSpan),
        offset_(first - first / kSpan * kSpan),
        sampleRuns_(wholeRuns(2 * spans_ + 1, 8)) {
    const auto samples = static_cast<std::size_t>(sampleRuns_);
    samples_.u.resize(samples);
    samples_.noiseX.resize(samples);
    for (std::size_t i = 0; i < samples; ++i) {
      const float px = static_cast<float>(firstSpan_ * kSpan + static_cast<int>(i) * (kSpan / 2)) + 0.5f;
      samples_.u[i] = px / look.canvasWidth;
      samples_.noiseX[i] = samples_.u[i] * 3.0f;
    }
    cells_.make(samples_, sampleRuns_, look.drift);
    for (auto* v : {&noise_, &wx_, &wy_}) v->resize(samples);
    for (auto& g : sampled_) g.resize(samples);
    for (auto& row : rows_) row.resize(static_cast<std::size_t>(spans_ * kSpan));
    pixels_.make(firstSpan_ * kSpan, spans_ * kSpan, look.canvasWidth);
  }

  // Row `y`'s colour, channel by channel.
  void make(int y) {
    const float py = static_cast<float>(y) + 0.5f;
    const float v = py / look_.canvasHeight;
    warpRow(samples_, cells_, sampleRuns_, v, look_.drift, noise_.data(), wx_.data(), wy_.data());
    for (int c = 0; c < 3; ++c) {
      groundRow(look_, c, sampleRuns_, wx_.data(), wy_.data(), sampled_[c].data());
      mixSpans(sampled_[c].data(), spans_, rows_[c].data());
    }
    for (int s = 0; s < spans_; ++s) {
      if (!straight(s)) exactSpan(s, v);
    }
  }

  // Channel `c` of the row made last, from the area's first column.
  const float* channel(int c) const { return rows_[static_cast<std::size_t>(c)].data() + offset_; }

 private:
  // Whether span `s`'s colour is its line's: its warp held at an edge at all its samples or none,
  // and the middle sample's colour on the line.
  bool straight(int s) const {
    const auto at = static_cast<std::size_t>(2 * s);
    const auto held = [&](const std::vector<float>& w) {
      const float a = w[at], b = w[at + 1], c = w[at + 2];
      const bool low = a == 0.0f || b == 0.0f || c == 0.0f, everyLow = a == 0.0f && b == 0.0f && c == 0.0f;
      const bool high = a == 1.0f || b == 1.0f || c == 1.0f, everyHigh = a == 1.0f && b == 1.0f && c == 1.0f;
      return (low && !everyLow) || (high && !everyHigh);
    };
    if (held(wx_) || held(wy_)) return false;
    for (const auto& g : sampled_) {
      if (std::abs((g[at] + g[at + 2]) * 0.5f - g[at + 1]) > kOffTheLine) return false;
    }
    return true;
  }

  // Span `s` column by column, as the kernel's valueNoise() and the colour it warps give it.
  void exactSpan(int s, float v) {
    const float drift = look_.drift;
    const float ny = v * 3.0f + drift;
    const float iy = std::floor(ny);
    float fy = ny - iy;
    fy = fy * fy * (3.0f - 2.0f * fy);
    const auto at = static_cast<std::size_t>(s * kSpan);
    const float* noiseX = pixels_.noiseX.data() + at;
    // A span crosses one cell of the noise, or a few on a small canvas.
    for (float ix = std::floor(noiseX[0] + drift); ix <= std::floor(noiseX[kSpan - 1] + drift); ix += 1.0f) {
      noiseInCell(noiseX, 0, kSpan, drift, ix, fy, hash21(ix, iy), hash21(ix + 1.0f, iy),
                  hash21(ix, iy + 1.0f), hash21(ix + 1.0f, iy + 1.0f), spanNoise_.data());
    }
    warpByNoise(pixels_.u.data() + at, spanNoise_.data(), kSpan, v, spanWx_.data(), spanWy_.data());
    for (int c = 0; c < 3; ++c)
      groundRow(look_, c, kSpan, spanWx_.data(), spanWy_.data(),
                rows_[static_cast<std::size_t>(c)].data() + at);
  }

  // How far from its line a span's middle may be, on the 0…1 scale: a fiftieth of a byte.
  static constexpr float kOffTheLine = 0.02f / 255.0f;

  Look look_;
  int firstSpan_, spans_, offset_, sampleRuns_;
  ColumnTerms samples_;
  NoiseCells cells_;
  std::vector<float> noise_, wx_, wy_;
  std::array<std::vector<float>, 3> sampled_;
  std::array<std::vector<float>, 3> rows_;
  // The columns' own terms, and one span's noise and warp, for the spans worked out column by column.
  ColumnTerms pixels_;
  std::array<float, kSpan> spanNoise_{}, spanWx_{}, spanWy_{};
};

// The surround's canvas rows over the columns of an area, a byte each channel.
class SurroundRows {
 public:
  SurroundRows(const CompositeUniforms& u, const PixelArea& area)
      : look_(lookOf(u)),
        runs_(wholeRuns(area.width)),
        ground_(look_, area.x, runs_),
        sides_(look_, area.x, runs_) {
    // Whole runs of columns, and the rows' bytes wide enough for whole runs of chroma samples.
    const auto wide = static_cast<std::size_t>(wholeRuns(area.width, 2 * kRun));
    for (auto& row : rows) row.resize(wide);
    cover_.resize(static_cast<std::size_t>(runs_));
    columns_.make(area.x, runs_, look_.canvasWidth);
  }
  int runs() const { return runs_; }

  // Canvas row `y` into rows[`firstChannel`] to rows[`firstChannel` + 2].
  void draw(int y, int firstChannel) {
    const Look& look = look_;
    RowCover& cover = cover_;
    const int runs = runs_;
    const CoverWindow window = surroundCover(look, columns_, runs, y, cover, sides_);
    ground_.make(y);
    const auto at = static_cast<std::size_t>(window.from);
    const float* dither = cover.dither.data();
    for (int c = 0; c < 3; ++c) {
      std::uint8_t* row = rows[static_cast<std::size_t>(firstChannel + c)].data();
      const float* ground = ground_.channel(c);
      meshChannelRow(window.from, ground, dither, row);
      if (window.edge) {
        channelRow(look, c, window.to - window.from, cover.inside.data() + at, cover.border.data() + at,
                   cover.shade.data() + at, ground + at, dither + at, row + at);
      } else {
        shadowChannelRow(look, c, window.to - window.from, cover.shade.data() + at, ground + at, dither + at,
                         row + at);
      }
      const auto past = static_cast<std::size_t>(window.to);
      meshChannelRow(runs - window.to, ground + past, dither + past, row + past);
    }
  }

  std::array<std::vector<std::uint8_t>, 6> rows;

 private:
  Look look_;
  int runs_;
  MeshGround ground_;
  SideCover sides_;
  RowCover cover_;
  ColumnTerms columns_;
};
}  // namespace

bool draw(const CompositeUniforms& u, const PixelArea& area, const InteriorPlanes::Window& into) {
  if (!drawsArea(u, area) || !into.luma || !into.cb || !into.cr) return false;
  const std::size_t n = static_cast<std::size_t>(area.width);
  SurroundRows surround(u, area);
  std::array<std::vector<std::uint8_t>, 4> stored;
  for (auto& row : stored) row.resize(surround.rows[0].size());
  const auto& rows = surround.rows;
  const int runs = surround.runs();
  const int chromaRuns = wholeRuns(area.width / 2);
  for (int y = 0; y < area.height; y += 2) {
    surround.draw(area.y + y, 0);
    surround.draw(area.y + y + 1, 3);
    storeBlocks(rows, runs, chromaRuns, stored[0].data(), stored[1].data(), stored[2].data(),
                stored[3].data());
    const std::size_t row = static_cast<std::size_t>(y), pair = row / 2;
    std::copy_n(stored[0].begin(), n, into.luma + row * into.lumaBytesPerRow);
    std::copy_n(stored[1].begin(), n, into.luma + (row + 1) * into.lumaBytesPerRow);
    std::copy_n(stored[2].begin(), n / 2, into.cb + pair * into.cbBytesPerRow);
    std::copy_n(stored[3].begin(), n / 2, into.cr + pair * into.crBytesPerRow);
  }
  return true;
}

bool draw(const CompositeUniforms& u, const PixelArea& area, const InteriorPlanes::Window10& into) {
  if (area.isEmpty() || area.x < 0 || area.y < 0 || area.x % 2 != 0 || area.width % 2 != 0 ||
      !(u.canvasSize.x > 0 && u.canvasSize.y > 0) || !into.luma || !into.cb || !into.cr)
    return false;
  SurroundRows surround(u, area);
  std::array<std::vector<std::uint16_t>, 3> codes;
  for (int y = 0; y < area.height; ++y) {
    surround.draw(area.y + y, 0);
    InteriorPlanes::storeRow10(surround.rows[0].data(), surround.rows[1].data(), surround.rows[2].data(),
                               area.width, into, static_cast<std::size_t>(y), codes);
  }
  return true;
}

bool draw(const CompositeUniforms& u, const PixelArea& area, const InteriorPlanes::PictureWindow& into) {
  if (area.isEmpty() || area.x < 0 || area.y < 0 || !(u.canvasSize.x > 0 && u.canvasSize.y > 0) || !into.bgra)
    return false;
  SurroundRows surround(u, area);
  for (int y = 0; y < area.height; ++y) {
    surround.draw(area.y + y, 0);
    InteriorPlanes::storePictureRow(surround.rows[0].data(), surround.rows[1].data(), surround.rows[2].data(),
                                    static_cast<std::size_t>(area.width),
                                    into.bgra + static_cast<std::size_t>(y) * into.bytesPerRow);
  }
  return true;
}

}  // namespace vx::SurroundPlanes
