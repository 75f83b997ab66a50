#include "render/GPU/KeptInterior.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vx {

namespace {

// The record without what the interior does not read and changes from frame to frame.
CompositeUniforms interiorRecord(const CompositeUniforms& u) {
  CompositeUniforms record = u;
  record.time = 0;
  return record;
}

// Pixels compared at once while looking for the first and last that differ: a changed area
// (a video playing, a line of text) usually lies far from a row's ends.
constexpr int kComparedRun = 16;

// The first and one past the last pixel where rows `a` and `b` of `width` pixels differ.
std::pair<int, int> differing(const std::uint8_t* a, const std::uint8_t* b, int width) {
  const auto same = [&](int x, int n) {
    return std::memcmp(a + 4 * x, b + 4 * x, 4 * static_cast<std::size_t>(n)) == 0;
  };
  int first = 0, last = width;
  while (first + kComparedRun <= width && same(first, kComparedRun)) first += kComparedRun;
  while (first < width && same(first, 1)) ++first;
  while (last - kComparedRun >= first && same(last - kComparedRun, kComparedRun)) last -= kComparedRun;
  while (last > first && same(last - 1, 1)) --last;
  return {first, last};
}

// Texels beyond those a pixel's point falls between that the interior may read: the sharpening
// reads from the texel before its cell to two after, with a texel to spare either side.
constexpr double kTexelsReached = 3.5;

// The texels of a picture `across` × `down` that the interior's `parts` may read, as the kernel
// maps a canvas point to the picture (its point held within the crop), widened by what a read
// reaches and the motion blur's taps; the whole picture where the record maps no area.
PixelArea texelsRead(const CompositeUniforms& u, std::span<const PixelArea> parts, int across, int down) {
  const PixelArea whole{0, 0, across, down};
  const double zoom = std::max(static_cast<double>(u.zoomScale), 0.0001);
  if (parts.empty() || !(u.contentSize.x > 0) || !(u.contentSize.y > 0) || !(u.cropSize.x > 0) ||
      !(u.cropSize.y > 0))
    return whole;
  int x0 = std::numeric_limits<int>::max(), y0 = x0, x1 = std::numeric_limits<int>::min(), y1 = x1;
  for (const PixelArea& part : parts) {
    x0 = std::min(x0, part.x);
    y0 = std::min(y0, part.y);
    x1 = std::max(x1, part.x + part.width);
    y1 = std::max(y1, part.y + part.height);
  }
  const bool blurs = u.blurStrength > 0.001f && u.blurTaps > 1;
  const auto axis = [&](int first, int end, int count, double origin, double size, double centre,
                        double cropOrigin, double cropSize,
                        double blur) -> std::optional<std::pair<int, int>> {
    const auto toTexel = [&](double canvas) {
      const double s = std::clamp(centre + ((canvas - origin) / size - 0.5) / zoom, 0.0, 1.0);
      return (cropOrigin + s * cropSize) * count;
    };
    const double reach = kTexelsReached + (blurs ? std::abs(blur) * 0.5 / zoom * cropSize * count : 0.0);
    const double a = toTexel(first) - reach, b = toTexel(end) + reach;
    if (!std::isfinite(a) || !std::isfinite(b)) return std::nullopt;
    const int from = static_cast<int>(std::clamp(std::floor(a), 0.0, static_cast<double>(count)));
    const int to = static_cast<int>(std::clamp(std::ceil(b), 0.0, static_cast<double>(count)));
    return std::pair{from, std::max(from, to)};
  };
  const auto x = axis(x0, x1, across, u.contentOrigin.x, u.contentSize.x, u.zoomCenter.x, u.cropOrigin.x,
                      u.cropSize.x, u.blurVector.x);
  const auto y = axis(y0, y1, down, u.contentOrigin.y, u.contentSize.y, u.zoomCenter.y, u.cropOrigin.y,
                      u.cropSize.y, u.blurVector.y);
  if (!x || !y) return whole;
  return {x->first, y->first, x->second - x->first, y->second - y->first};
}

}  // namespace

std::optional<std::vector<PixelArea>> KeptInterior::begin(const CompositeUniforms& u,
                                                          const CompositeVariant& inside,
                                                          std::span<const PixelArea> parts,
                                                          const PixelBuffer& screen) {
  const CompositeUniforms record = interiorRecord(u);
  const bool same = valid_ && record == record_ && inside == inside_ && std::ranges::equal(parts, parts_) &&
                    screen.width == width_ && screen.height == height_;
  if (!same) {
    valid_ = false;
    record_ = record;
    inside_ = inside;
    parts_.assign(parts.begin(), parts.end());
    width_ = screen.width;
    height_ = screen.height;
    planes_.resize(parts.size());
    overlaid_.clear();
    // Only the texels the interior reads are kept and compared: under a zoom a small part of the
    // picture.
    read_ = texelsRead(u, parts, screen.width, screen.height);
    const std::size_t rowBytes = static_cast<std::size_t>(read_.width) * 4;
    // Room for the whole picture from the first: an area that grows as the zoom eases out is then
    // never mapped and faulted in anew.
    pixels_.reserve(static_cast<std::size_t>(screen.width) * 4 * static_cast<std::size_t>(screen.height));
    pixels_.resize(rowBytes * static_cast<std::size_t>(read_.height));
    for (int y = 0; y < read_.height; ++y) {
      std::memcpy(pixels_.data() + static_cast<std::size_t>(y) * rowBytes,
                  screen.bytes.data() + static_cast<std::size_t>(read_.y + y) * screen.bytesPerRow +
                      static_cast<std::size_t>(read_.x) * 4,
                  rowBytes);
    }
    return std::nullopt;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(read_.width) * 4;
  std::vector<PixelArea> changed;
  PixelArea run{};
  int x0 = 0, x1 = 0, lastRow = -kJoinedRows - 1;
  const auto endRun = [&] {
    if (!run.isEmpty()) changed.push_back(run);
    run = {};
  };
  for (int y = read_.y; y < read_.y + read_.height; ++y) {
    const std::uint8_t* now = screen.bytes.data() + static_cast<std::size_t>(y) * screen.bytesPerRow +
                              static_cast<std::size_t>(read_.x) * 4;
    std::uint8_t* before = pixels_.data() + static_cast<std::size_t>(y - read_.y) * rowBytes;
    if (std::memcmp(now, before, rowBytes) == 0) continue;
    auto [first, last] = differing(now, before, read_.width);
    // Outside the differing run the kept row already holds the picture's texels.
    std::memcpy(before + 4 * static_cast<std::size_t>(first), now + 4 * static_cast<std::size_t>(first),
                4 * static_cast<std::size_t>(last - first));
    first += read_.x;
    last += read_.x;
    if (y - lastRow > kJoinedRows) {
      endRun();
      x0 = first;
      x1 = last;
      run = {x0, y, x1 - x0, 1};
    } else {
      x0 = std::min(x0, first);
      x1 = std::max(x1, last);
      run = {x0, run.y, x1 - x0, y + 1 - run.y};
    }
    lastRow = y;
  }
  endRun();
  return changed;
}

void KeptInterior::keep(std::span<const PixelArea> overlaid) {
  overlaid_.assign(overlaid.begin(), overlaid.end());
  valid_ = true;
}

}  // namespace vx
