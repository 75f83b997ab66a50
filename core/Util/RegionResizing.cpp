// Changing an area that is already selected: handle drags, a change of aspect, the largest area.

#include <algorithm>
#include <cmath>

#include "core/Util/GeometryMath.h"
#include "core/Util/RegionMath.h"

namespace vx::RegionMath {
namespace {

bool isCorner(ResizeHandle handle) {
  return handle == ResizeHandle::topLeft || handle == ResizeHandle::topRight ||
         handle == ResizeHandle::bottomRight || handle == ResizeHandle::bottomLeft;
}

// The size placed as near as it can be to having `cx`, `cy` as its centre, inside `b` (standardised).
RectF centredInside(RectF b, double cx, double cy, double w, double h) {
  return {std::min(b.maxX() - w, std::max(b.minX(), cx - w / 2)),
          std::min(b.maxY() - h, std::max(b.minY(), cy - h / 2)), w, h};
}

// The largest size of ratio r within w × h.
SizeF largestOfRatio(double w, double h, double r) {
  if (w / h > r) return {r * h, h};
  return {w, w / r};
}

// Brings a candidate of ratio r into the bounds: shrunk to fit, raised to the minimum where the
// bounds leave room for it, then pushed inside about its own centre.
RectF fitLocked(RectF candidate, double r, RectF bounds, double minimumSide) {
  const RectF b = bounds.standardized();
  const RectF c = candidate.standardized();
  const double roomW = std::min(b.width, c.width);
  const double roomH = std::min(b.height, c.height);
  if (!(roomW > 0) || !(roomH > 0)) return candidate;
  SizeF size = largestOfRatio(roomW, roomH, r);
  if (minimumSide > size.width && b.width >= minimumSide && b.height >= minimumSide / r)
    size = {minimumSide, minimumSide / r};
  return centredInside(b, c.midX(), c.midY(), size.width, size.height);
}

// The edge moves with the pointer and the opposite edge stays; the other axis follows the ratio,
// centred on the old centre line.
RectF lockedEdgeCandidate(RectF s, ResizeHandle handle, SizeF translation, double r, double minimumSide) {
  switch (handle) {
    case ResizeHandle::left:
    case ResizeHandle::right: {
      const double extent = handle == ResizeHandle::left ? s.maxX() - (s.minX() + translation.width)
                                                         : s.maxX() + translation.width - s.minX();
      const double w = std::max(extent, minimumSide);
      const double h = w / r;
      return {handle == ResizeHandle::left ? s.maxX() - w : s.minX(), s.midY() - h / 2, w, h};
    }
    default: {
      const double extent = handle == ResizeHandle::top ? s.maxY() - (s.minY() + translation.height)
                                                        : s.maxY() + translation.height - s.minY();
      const double h = std::max(extent, minimumSide / r);
      const double w = h * r;
      return {s.midX() - w / 2, handle == ResizeHandle::top ? s.maxY() - h : s.minY(), w, h};
    }
  }
}

}  // namespace

RectF resize(RectF area, ResizeHandle handle, SizeF translation, AspectLock lock, RectF bounds,
             double minimumSide) {
  const auto r = ratio(lock);
  if (!r) return GeometryMath::resize(area, handle, translation, minimumSide, false).intersection(bounds);
  const RectF s = area.standardized();
  if (isCorner(handle)) {
    // Redrawn as a selection from the opposite corner to where the dragged corner now is.
    const UnitPoint2 u = unit(handle);
    const PointF anchor{s.x + s.width * (1 - u.x), s.y + s.height * (1 - u.y)};
    const PointF moved{s.x + s.width * u.x + translation.width, s.y + s.height * u.y + translation.height};
    return selection(anchor, moved, lock, bounds, minimumSide);
  }
  return fitLocked(lockedEdgeCandidate(s, handle, translation, *r, minimumSide), *r, bounds, minimumSide);
}

RectF reshape(RectF area, AspectLock lock, RectF bounds, double minimumSide) {
  const auto r = ratio(lock);
  const RectF s = area.standardized();
  if (!r || !(s.width > 0) || !(s.height > 0)) return area.intersection(bounds);
  // Same surface, new shape, same centre.
  const double w = std::sqrt(s.width * s.height * *r);
  const double h = w / *r;
  return fitLocked({s.midX() - w / 2, s.midY() - h / 2, w, h}, *r, bounds, minimumSide);
}

RectF maximal(RectF bounds, AspectLock lock) {
  const auto r = ratio(lock);
  const RectF b = bounds.standardized();
  if (!r || !(b.width > 0) || !(b.height > 0)) return bounds;
  const SizeF size = largestOfRatio(b.width, b.height, *r);
  return centredInside(b, b.midX(), b.midY(), size.width, size.height);
}

}  // namespace vx::RegionMath
