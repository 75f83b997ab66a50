#pragma once
// The two rectangle tests picking relies on, in any one coordinate space. A point on a rectangle's
// minimum edge is inside it and one on its maximum edge is not, so that neighbouring screens and
// windows never both claim a point; rectangles that only touch do not intersect.

#include "core/Util/RectF.h"

namespace vx::RectRules {

inline bool contains(const RectF& rect, PointF point) {
  if (rect.isNull()) return false;
  return point.x >= rect.minX() && point.x < rect.maxX() && point.y >= rect.minY() && point.y < rect.maxY();
}

// Whether the two share some area; an empty rectangle meets nothing.
inline bool intersects(const RectF& a, const RectF& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

}  // namespace vx::RectRules
