// Drawing a new area, aligning it to device pixels and measuring its aspect error.

#include "core/Util/RegionMath.h"

#include <algorithm>
#include <cmath>

namespace vx::RegionMath {
namespace {

RectF freeSelection(PointF from, PointF to, RectF bounds, double minimumSide) {
  const RectF spanned{std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x),
                      std::abs(to.y - from.y)};
  RectF clipped = spanned.intersection(bounds);
  if (clipped.isNull()) return {};
  // A click without movement still selects a small square at the pointer.
  const RectF b = bounds.standardized();
  clipped.width = std::max(clipped.width, std::min(b.width, minimumSide));
  clipped.height = std::max(clipped.height, std::min(b.height, minimumSide));
  return clipped.intersection(bounds);
}

RectF lockedSelection(PointF from, PointF to, double r, RectF bounds, double minimumSide) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  // The smallest rectangle of the ratio that covers the dragged box.
  const bool widthLeads = std::abs(dx) / r >= std::abs(dy);
  double w = widthLeads ? std::abs(dx) : std::abs(dy) * r;
  double h = widthLeads ? std::abs(dx) / r : std::abs(dy);
  w = std::max(w, minimumSide);
  h = std::max(h, minimumSide / r);

  const double roomX = dx >= 0 ? bounds.maxX() - from.x : from.x - bounds.minX();
  const double roomY = dy >= 0 ? bounds.maxY() - from.y : from.y - bounds.minY();
  if (w > roomX) {
    w = std::max(roomX, minimumSide);
    h = w / r;
  }
  if (h > roomY) {
    h = std::max(roomY, minimumSide / r);
    w = h * r;
  }
  const RectF grown{dx >= 0 ? from.x : from.x - w, dy >= 0 ? from.y : from.y - h, w, h};
  return grown.intersection(bounds);
}

}  // namespace

RectF selection(PointF from, PointF to, AspectLock lock, RectF bounds, double minimumSide) {
  if (const auto r = ratio(lock)) return lockedSelection(from, to, *r, bounds, minimumSide);
  return freeSelection(from, to, bounds, minimumSide);
}

RectF aligned(RectF rect, double scale) {
  // The standardised origin: the raw one of a rectangle with a negative side is its far edge.
  const RectF s = rect.standardized();
  if (!(scale > 0)) return s.integral();
  const double pixelWidth = std::round(s.width * scale);
  const double pixelHeight = std::round(s.height * scale);
  // Video encoders want even pixel sizes.
  const auto evened = [](double pixels) { return std::fmod(pixels, 2) != 0 ? pixels - 1 : pixels; };
  const double minimum = 2 / scale;
  return {std::round(s.x * scale) / scale, std::round(s.y * scale) / scale,
          std::max(evened(pixelWidth) / scale, minimum), std::max(evened(pixelHeight) / scale, minimum)};
}

double ratioError(RectF rect, AspectLock lock) {
  const auto r = ratio(lock);
  if (!r) return 0;
  const RectF s = rect.standardized();
  if (!(s.height > 0)) return 0;
  return std::abs(s.width / s.height - *r) / *r;
}

}  // namespace vx::RegionMath
