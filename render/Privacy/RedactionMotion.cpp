#include "render/Privacy/RedactionMotion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace vx::RedactionScanner::Motion {

LumaPlane::LumaPlane(const PixelBuffer& p) {
  if (!p.isValid()) return;
  width_ = p.width;
  height_ = p.height;
  values_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* row = p.bytes.data() + static_cast<std::size_t>(y) * p.bytesPerRow;
    std::int16_t* out = values_.data() + static_cast<std::size_t>(y) * width_;
    for (int x = 0; x < width_; ++x, row += 4)
      out[x] = static_cast<std::int16_t>((18 * row[0] + 183 * row[1] + 54 * row[2]) >> 8);
  }
}

namespace {

struct Area {
  int x0, y0, x1, y1;  // half-open
};

// The mean absolute difference between `before` over `area` and `after` shifted by (dx, dy), over
// the pixels of the area whose shifted place lies in the frame, every `step`-th pixel; infinity
// when fewer than half of them do.
double difference(const LumaPlane& before, const LumaPlane& after, const Area& area, int dx, int dy,
                  int step) {
  long long sum = 0;
  long long count = 0;
  long long all = 0;
  for (int y = area.y0; y < area.y1; y += step) {
    const int ty = y + dy;
    for (int x = area.x0; x < area.x1; x += step) {
      ++all;
      const int tx = x + dx;
      if (ty < 0 || ty >= after.height() || tx < 0 || tx >= after.width()) continue;
      sum += std::abs(before.at(x, y) - after.at(tx, ty));
      ++count;
    }
  }
  if (count * 2 < all || count == 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(sum) / static_cast<double>(count);
}

// Shifts in pixels, each way, that a still text's own pixels match far worse than none.
constexpr int kOffShifts[] = {2, 4};

// The pixels of a box, whole, clamped to the frame.
Area ownArea(const NormalizedRect& box, int w, int h) {
  return {std::clamp(static_cast<int>(std::floor(box.x * w)), 0, w),
          std::clamp(static_cast<int>(std::floor(box.y * h)), 0, h),
          std::clamp(static_cast<int>(std::ceil((box.x + box.width) * w)), 0, w),
          std::clamp(static_cast<int>(std::ceil((box.y + box.height) * h)), 0, h)};
}

}  // namespace

bool ownPixelsStill(const LumaPlane& a, const LumaPlane& b, const NormalizedRect& box) {
  if (a.width() == 0 || a.width() != b.width() || a.height() != b.height()) return false;
  const Area own = ownArea(box, a.width(), a.height());
  if (own.x1 <= own.x0 || own.y1 <= own.y0) return false;
  const double ownStill = difference(a, b, own, 0, 0, 1);
  if (ownStill <= kStillDifference) return true;
  // Motion in a window beside the text (a page scrolling next to a terminal) may fill much of its
  // neighbourhood: the text stood still when its own pixels, changed a little by the encoder's
  // noise, match where they were far better than a few pixels off.
  double off = std::numeric_limits<double>::infinity();
  for (const int d : kOffShifts) {
    off = std::min({off, difference(a, b, own, d, 0, 1), difference(a, b, own, -d, 0, 1),
                    difference(a, b, own, 0, d, 1), difference(a, b, own, 0, -d, 1)});
  }
  return ownStill <= kOwnStillShare * off;
}

namespace {

// How the pixels of `area` moved from `a` to `b` (frames `w` by `h`): coarse to fine, every second
// pixel and every second shift up and down and across (pages scroll one way at a time), then every
// shift around the best of those; none unless the best matches clearly better than standing still.
std::optional<PictureShift> bestShift(const LumaPlane& a, const LumaPlane& b, const Area& area) {
  const int w = a.width();
  const int h = a.height();
  const double still = difference(a, b, area, 0, 0, 1);
  if (still <= kStillDifference) return PictureShift{};
  const int farDown = static_cast<int>(std::ceil(kFarthestDown * h));
  const int farAcross = static_cast<int>(std::ceil(kFarthestAcross * w));
  int bestX = 0;
  int bestY = 0;
  double best = difference(a, b, area, 0, 0, 2);
  for (int dy = -farDown; dy <= farDown; dy += 2) {
    const double d = difference(a, b, area, 0, dy, 2);
    if (d < best) best = d, bestY = dy;
  }
  for (int dx = -farAcross; dx <= farAcross; dx += 2) {
    const double d = difference(a, b, area, dx, 0, 2);
    if (d < best) best = d, bestX = dx, bestY = 0;
  }
  const int coarseX = bestX;
  const int coarseY = bestY;
  best = std::numeric_limits<double>::infinity();
  for (int dy = coarseY - 2; dy <= coarseY + 2; ++dy) {
    for (int dx = coarseX - 2; dx <= coarseX + 2; ++dx) {
      const double d = difference(a, b, area, dx, dy, 1);
      if (d < best) best = d, bestX = dx, bestY = dy;
    }
  }
  if (!(best <= kClearlyBetter * still)) return std::nullopt;
  return PictureShift{static_cast<double>(bestX) / w, static_cast<double>(bestY) / h};
}

// The neighbourhood of a box: kReach box heights around it, clamped to the frame.
Area around(const NormalizedRect& box, int w, int h) {
  const int reach = static_cast<int>(std::ceil(kReach * std::max(1.0, box.height * h)));
  return {std::clamp(static_cast<int>(std::floor(box.x * w)) - reach, 0, w),
          std::clamp(static_cast<int>(std::floor(box.y * h)) - reach, 0, h),
          std::clamp(static_cast<int>(std::ceil((box.x + box.width) * w)) + reach, 0, w),
          std::clamp(static_cast<int>(std::ceil((box.y + box.height) * h)) + reach, 0, h)};
}

}  // namespace

std::optional<PictureShift> shiftAround(const LumaPlane& a, const LumaPlane& b, const NormalizedRect& box) {
  if (a.width() == 0 || a.width() != b.width() || a.height() != b.height()) return std::nullopt;
  const Area area = around(box, a.width(), a.height());
  if (area.x1 - area.x0 < 4 || area.y1 - area.y0 < 4) return std::nullopt;
  // A text whose own box did not change stood still, whatever moved around it.
  if (ownPixelsStill(a, b, box)) return PictureShift{};
  return bestShift(a, b, area);
}

std::optional<PictureShift> shiftBeside(const LumaPlane& a, const LumaPlane& b, const NormalizedRect& box,
                                        bool above) {
  if (a.width() == 0 || a.width() != b.width() || a.height() != b.height()) return std::nullopt;
  const Area all = around(box, a.width(), a.height());
  const Area own = ownArea(box, a.width(), a.height());
  const Area side = above ? Area{all.x0, all.y0, all.x1, own.y0} : Area{all.x0, own.y1, all.x1, all.y1};
  if (side.x1 - side.x0 < 4 || side.y1 - side.y0 < 4) return std::nullopt;
  return bestShift(a, b, side);
}

}  // namespace vx::RedactionScanner::Motion
