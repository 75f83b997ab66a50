#pragma once
// Rectangle measures the redaction tracker, scanner and project operations share: overlap, union,
// growing within the frame and nearness. Rectangles are unit coordinates of the source frame.

#include <algorithm>

#include "core/Util/NormalizedRect.h"

namespace vx::RedactionRectMath {

constexpr double maxX(const NormalizedRect& r) { return r.x + r.width; }
constexpr double maxY(const NormalizedRect& r) { return r.y + r.height; }

// The overlap's area over the union's, 0…1; 0 when the union has no area.
constexpr double intersectionOverUnion(const NormalizedRect& a, const NormalizedRect& b) {
  const double w = std::max(0.0, std::min(maxX(a), maxX(b)) - std::max(a.x, b.x));
  const double h = std::max(0.0, std::min(maxY(a), maxY(b)) - std::max(a.y, b.y));
  const double overlap = w * h;
  const double united = std::max(0.0, a.width) * std::max(0.0, a.height) +
                        std::max(0.0, b.width) * std::max(0.0, b.height) - overlap;
  return united > 0 ? overlap / united : 0;
}

// The smallest rectangle holding both.
constexpr NormalizedRect united(const NormalizedRect& a, const NormalizedRect& b) {
  const double x = std::min(a.x, b.x);
  const double y = std::min(a.y, b.y);
  return {x, y, std::max(maxX(a), maxX(b)) - x, std::max(maxY(a), maxY(b)) - y};
}

// Grown by `dx` and `dy` on each side, kept inside the unit square, never of negative size.
constexpr NormalizedRect inset(const NormalizedRect& r, double dx, double dy) {
  const double x = std::max(0.0, r.x - dx);
  const double y = std::max(0.0, r.y - dy);
  return {x, y, std::max(0.0, std::min(1.0, maxX(r) + dx) - x),
          std::max(0.0, std::min(1.0, maxY(r) + dy) - y)};
}

// `inner` lies within `outer`, each edge allowed to stick out by `slack`.
constexpr bool contains(const NormalizedRect& outer, const NormalizedRect& inner, double slack = 0) {
  return outer.x <= inner.x + slack && outer.y <= inner.y + slack && maxX(outer) >= maxX(inner) - slack &&
         maxY(outer) >= maxY(inner) - slack;
}

// The rectangles overlap or lie within `slack` of each other.
constexpr bool touches(const NormalizedRect& s, const NormalizedRect& o, double slack) {
  return maxX(o) >= s.x - slack && maxX(s) >= o.x - slack && maxY(o) >= s.y - slack && maxY(s) >= o.y - slack;
}

}  // namespace vx::RedactionRectMath
