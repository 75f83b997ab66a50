#include "render/GPU/RegionPixels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vx::RegionPixels {

namespace {

using Mode = RegionEffect::Mode;

// How far outside its rectangle the mask reads: its border points lie three pixels out, and each
// takes the median of texels up to two pixels from it (a pixel more for the rounding between).
constexpr int kMaskReach = 8;

// The most texels a blur averages along an axis here; a wider one is left to the kernel.
constexpr int kMostTaps = 2048;

// A range of pixels along one axis, [first, end).
struct Run {
  int first = 0;
  int end = 0;
  bool isEmpty() const { return end <= first; }
};

// A pixel's centre on the picture's unit axis, as the kernel works it out.
float centre(int i, int count) { return (static_cast<float>(i) + 0.5f) / static_cast<float>(count); }

// The pixels among [from, to) whose centres lie in [origin, origin + size] (the rectangle is one
// run on each axis).
Run inside(float origin, float size, int count, int from, int to) {
  const float end = origin + size;
  Run run{to, to};
  for (int i = from; i < to; ++i) {
    const float c = centre(i, count);
    if (c < origin || c > end) continue;
    if (run.first == to) run.first = i;
    run.end = i + 1;
  }
  return run;
}

// Truncation is the floor here: every value is at least 0.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The rounded mean of `count` bytes summed, by a multiplication: a division for every byte is the
// dearest step of the blur. Exact while the numerator times the divisor stays below 2³², that is
// up to kMostTaps.
class Mean {
 public:
  explicit Mean(std::uint32_t count)
      : count_(count), reciprocal_((std::uint64_t{1} << 32) / (2 * count) + 1) {}
  std::uint8_t operator()(std::uint32_t sum) const {
    return static_cast<std::uint8_t>(((2 * sum + count_) * reciprocal_) >> 32);
  }

 private:
  std::uint64_t count_;
  std::uint64_t reciprocal_;
};

// For x ≥ 0 below 2³¹, which is all the hash gives it.
float fract(float x) { return x - static_cast<float>(static_cast<std::int32_t>(x)); }

// The kernel's hash of a pixel's index, its mask's dither.
float hash21(int x, int y) {
  float px = fract(static_cast<float>(x) * 123.34f);
  float py = fract(static_cast<float>(y) * 456.21f);
  const float d = px * (px + 45.32f) + py * (py + 45.32f);
  px += d;
  py += d;
  return fract(px * py);
}

std::uint8_t* pixel(PixelBuffer& picture, int x, int y) {
  return picture.bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.bytesPerRow) +
         static_cast<std::size_t>(x) * 4;
}

// The blur as the kernel's two passes: across, the mean of every other texel within the radius on
// the row (each axis clamped to the picture), into bytes; then down over those. Each mean slides
// two texels at a time, so a pixel costs the same whatever the radius.
void blur(const RegionUniforms& u, const Run& columns, const Run& rows, PixelBuffer& picture,
          Scratch& scratch) {
  const int w = picture.width, h = picture.height;
  const int r = static_cast<int>(std::max(u.radius, 1.0f));
  const Mean mean(static_cast<std::uint32_t>(r + 1));
  const int top = std::max(rows.first - r, 0), bottom = std::min(rows.end - 1 + r, h - 1);
  const int across = columns.end - columns.first;
  const auto rowBytes = static_cast<std::size_t>(across) * 4;
  scratch.across.resize(static_cast<std::size_t>(bottom - top + 1) * rowBytes);
  const auto clampX = [&](int x) { return std::clamp(x, 0, w - 1); };
  const auto clampY = [&](int y) { return std::clamp(y, top, bottom); };

  for (int y = top; y <= bottom; ++y) {
    const std::uint8_t* row = pixel(picture, 0, y);
    std::uint8_t* out = scratch.across.data() + static_cast<std::size_t>(y - top) * rowBytes;
    for (int parity = 0; parity < 2; ++parity) {
      int x = columns.first + parity;
      if (x >= columns.end) break;
      std::array<std::uint32_t, 4> sum{};
      for (int dx = -r; dx <= r; dx += 2)
        for (int k = 0; k < 4; ++k) sum[k] += row[clampX(x + dx) * 4 + k];
      for (;; x += 2) {
        for (int k = 0; k < 4; ++k) out[(x - columns.first) * 4 + k] = mean(sum[k]);
        if (x + 2 >= columns.end) break;
        const std::uint8_t* in = row + clampX(x + 2 + r) * 4;
        const std::uint8_t* outOf = row + clampX(x - r) * 4;
        for (int k = 0; k < 4; ++k) sum[k] = sum[k] + in[k] - outOf[k];
      }
    }
  }

  // Down: two rows of sums, one for the rows of each parity, each moved down two rows at a time.
  const auto acrossRow = [&](int y) {
    return scratch.across.data() + static_cast<std::size_t>(clampY(y) - top) * rowBytes;
  };
  scratch.sums.assign(2 * rowBytes, 0);
  for (int parity = 0; parity < 2; ++parity) {
    const int y = rows.first + parity;
    if (y >= rows.end) break;
    std::uint32_t* sum = scratch.sums.data() + static_cast<std::size_t>(parity) * rowBytes;
    for (int dy = -r; dy <= r; dy += 2) {
      const std::uint8_t* in = acrossRow(y + dy);
      for (std::size_t i = 0; i < rowBytes; ++i) sum[i] += in[i];
    }
  }
  for (int y = rows.first; y < rows.end; ++y) {
    std::uint32_t* sum = scratch.sums.data() + static_cast<std::size_t>((y - rows.first) & 1) * rowBytes;
    std::uint8_t* out = pixel(picture, columns.first, y);
    for (std::size_t i = 0; i < rowBytes; ++i) out[i] = mean(sum[i]);
    if (y + 2 >= rows.end) continue;
    const std::uint8_t* in = acrossRow(y + 2 + r);
    const std::uint8_t* outOf = acrossRow(y - r);
    for (std::size_t i = 0; i < rowBytes; ++i) sum[i] = sum[i] + in[i] - outOf[i];
  }
}

// The median, channel by channel, of the kernel's five texels around `t`.
std::array<float, 4> groundAround(const PixelBuffer& picture, int tx, int ty) {
  static constexpr std::array<std::array<int, 2>, 5> kOffsets{{{-2, -2}, {-1, 0}, {0, 2}, {1, -1}, {2, 1}}};
  std::array<float, 4> ground{};
  for (int k = 0; k < 4; ++k) {
    std::array<std::uint8_t, 5> v{};
    for (std::size_t i = 0; i < kOffsets.size(); ++i) {
      const int x = std::clamp(tx + kOffsets[i][0], 0, picture.width - 1);
      const int y = std::clamp(ty + kOffsets[i][1], 0, picture.height - 1);
      v[i] = picture.bytes[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.bytesPerRow) +
                           static_cast<std::size_t>(x) * 4 + static_cast<std::size_t>(k)];
    }
    std::nth_element(v.begin(), v.begin() + 2, v.end());
    ground[k] = static_cast<float>(v[2]) / 255.0f;
  }
  return ground;
}

// Colours this close in every channel are one ground.
constexpr float kSameGround = 0.1f;
bool sameGround(const std::array<float, 4>& a, const std::array<float, 4>& b) {
  for (int k = 0; k < 4; ++k)
    if (std::abs(a[k] - b[k]) > kSameGround) return false;
  return true;
}

// The mask: the picture's colours around the rectangle, read at eight points on its border, blended
// inside it by the inverse square of the distance to each, with the kernel's dither. Eight more
// points between them vote with those on the colour of the ground, which a point that landed on
// something else (the text beside the cover) takes instead of its own.
void mask(const RegionUniforms& u, const Run& columns, const Run& rows, PixelBuffer& picture) {
  const int w = picture.width, h = picture.height;
  const float padX = 3.0f / static_cast<float>(w), padY = 3.0f / static_cast<float>(h);
  const float loX = u.origin.x - padX, loY = u.origin.y - padY;
  const float hiX = u.origin.x + u.size.x + padX, hiY = u.origin.y + u.size.y + padY;
  const float midX = u.origin.x + u.size.x * 0.5f, midY = u.origin.y + u.size.y * 0.5f;
  const float q1X = loX + (hiX - loX) * 0.25f, q1Y = loY + (hiY - loY) * 0.25f;
  const float q3X = loX + (hiX - loX) * 0.75f, q3Y = loY + (hiY - loY) * 0.75f;
  const std::array<std::array<float, 2>, 16> points{{{loX, loY},
                                                     {midX, loY},
                                                     {hiX, loY},
                                                     {hiX, midY},
                                                     {hiX, hiY},
                                                     {midX, hiY},
                                                     {loX, hiY},
                                                     {loX, midY},
                                                     {q1X, loY},
                                                     {q3X, loY},
                                                     {hiX, q1Y},
                                                     {hiX, q3Y},
                                                     {q3X, hiY},
                                                     {q1X, hiY},
                                                     {loX, q3Y},
                                                     {loX, q1Y}}};
  static constexpr std::array<std::array<float, 2>, 8> kLocals{{{0.0f, 0.0f},
                                                                {0.5f, 0.0f},
                                                                {1.0f, 0.0f},
                                                                {1.0f, 0.5f},
                                                                {1.0f, 1.0f},
                                                                {0.5f, 1.0f},
                                                                {0.0f, 1.0f},
                                                                {0.0f, 0.5f}}};
  std::array<std::array<float, 4>, 16> around{};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const int tx = static_cast<int>(std::clamp(points[i][0], 0.0f, 1.0f) * static_cast<float>(w - 1));
    const int ty = static_cast<int>(std::clamp(points[i][1], 0.0f, 1.0f) * static_cast<float>(h - 1));
    around[i] = groundAround(picture, tx, ty);
  }
  std::size_t best = 0;
  int bestVotes = 0;
  for (std::size_t i = 0; i < around.size(); ++i) {
    int votes = 0;
    for (std::size_t j = 0; j < around.size(); ++j) votes += sameGround(around[i], around[j]) ? 1 : 0;
    if (votes > bestVotes) best = i, bestVotes = votes;
  }
  std::array<std::array<float, 4>, 8> grounds{};
  for (std::size_t i = 0; i < grounds.size(); ++i)
    grounds[i] = sameGround(around[i], around[best]) ? around[i] : around[best];
  const float sizeX = std::max(u.size.x, 0.00001f), sizeY = std::max(u.size.y, 0.00001f);
  for (int y = rows.first; y < rows.end; ++y) {
    const float localY = (centre(y, h) - u.origin.y) / sizeY;
    std::uint8_t* out = pixel(picture, columns.first, y);
    for (int x = columns.first; x < columns.end; ++x, out += 4) {
      const float localX = (centre(x, w) - u.origin.x) / sizeX;
      std::array<float, 4> sum{};
      float total = 0;
      for (std::size_t i = 0; i < kLocals.size(); ++i) {
        const float ex = localX - kLocals[i][0], ey = localY - kLocals[i][1];
        const float weight = 1.0f / std::max(ex * ex + ey * ey, 0.001f);
        for (int k = 0; k < 4; ++k) sum[k] += grounds[i][k] * weight;
        total += weight;
      }
      const float dither = (hash21(x, y) - 0.5f) / 255.0f;
      const float share = 1.0f / total;
      for (int k = 0; k < 4; ++k) out[k] = toByte(sum[k] * share + (k < 3 ? dither : 0.0f));
    }
  }
}

// The box: its colour laid over the rectangle at the colour's opacity.
void box(const RegionUniforms& u, const Run& columns, const Run& rows, PixelBuffer& picture) {
  // The colour is red, green, blue, alpha; the picture's bytes blue, green, red, alpha.
  const std::array<float, 4> colour{u.color.z, u.color.y, u.color.x, u.color.w};
  const float a = u.color.w;
  for (int y = rows.first; y < rows.end; ++y) {
    std::uint8_t* out = pixel(picture, columns.first, y);
    for (int x = columns.first; x < columns.end; ++x, out += 4) {
      for (int k = 0; k < 4; ++k)
        out[k] = toByte(static_cast<float>(out[k]) / 255.0f * (1.0f - a) + colour[k] * a);
    }
  }
}

PixelArea grown(const PixelArea& area, int by, int width, int height) {
  if (area.isEmpty()) return area;
  const int x0 = std::max(area.x - by, 0), y0 = std::max(area.y - by, 0);
  const int x1 = std::min(area.x + area.width + by, width), y1 = std::min(area.y + area.height + by, height);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

bool draws(const RegionEffect& effect) {
  if (effect.mode == Mode::blur) return effect.radius < kMostTaps - 1;
  return effect.mode == Mode::mask || effect.mode == Mode::box;
}

PixelArea reads(const RegionEffect& effect, int width, int height) {
  const RegionUniforms u = effect.uniforms(width, height);
  const PixelArea area = PassBounds::region(u, width, height);
  switch (effect.mode) {
    case Mode::blur:
      return grown(area, static_cast<int>(std::max(u.radius, 1.0f)), width, height);
    case Mode::mask:
      return grown(area, kMaskReach, width, height);
    default:
      return area;
  }
}

PixelArea draw(const RegionEffect& effect, PixelBuffer& picture, Scratch& scratch) {
  if (!draws(effect) || !picture.isValid()) return {};
  const int w = picture.width, h = picture.height;
  const RegionUniforms u = effect.uniforms(w, h);
  const PixelArea area = PassBounds::region(u, w, h);
  if (area.isEmpty()) return area;
  const Run columns = inside(u.origin.x, u.size.x, w, area.x, area.x + area.width);
  const Run rows = inside(u.origin.y, u.size.y, h, area.y, area.y + area.height);
  if (columns.isEmpty() || rows.isEmpty()) return area;
  if (effect.mode == Mode::blur) {
    blur(u, columns, rows, picture, scratch);
  } else if (effect.mode == Mode::mask) {
    mask(u, columns, rows, picture);
  } else {
    box(u, columns, rows, picture);
  }
  return area;
}

}  // namespace vx::RegionPixels
