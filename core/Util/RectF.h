#pragma once
// Plain geometry in view or canvas points (doubles), with the rectangle arithmetic the geometry
// code needs: edges, standardisation, intersection, the null rectangle and integral enclosure.
// "Top" is always the minimum-y edge.

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx {

struct PointF {
  double x = 0;
  double y = 0;
  bool operator==(const PointF&) const = default;
};

struct SizeF {
  double width = 0;
  double height = 0;
  bool operator==(const SizeF&) const = default;
};

struct RectF {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  // The empty result of intersecting rectangles that do not meet.
  static RectF null() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, 0, 0};
  }
  bool isNull() const { return std::isinf(x) || std::isinf(y); }

  // The same rectangle with non-negative width and height.
  RectF standardized() const {
    RectF r = *this;
    if (r.width < 0) {
      r.x += r.width;
      r.width = -r.width;
    }
    if (r.height < 0) {
      r.y += r.height;
      r.height = -r.height;
    }
    return r;
  }
  double minX() const { return width < 0 ? x + width : x; }
  double maxX() const { return width < 0 ? x : x + width; }
  double midX() const { return x + width * 0.5; }
  double minY() const { return height < 0 ? y + height : y; }
  double maxY() const { return height < 0 ? y : y + height; }
  double midY() const { return y + height * 0.5; }
  bool isEmpty() const { return isNull() || width == 0 || height == 0; }

  // The overlap of both standardised rectangles; null when they do not overlap (touching edges
  // give a rectangle of zero width or height).
  RectF intersection(const RectF& other) const {
    if (isNull() || other.isNull()) return null();
    const double l = std::max(minX(), other.minX());
    const double t = std::max(minY(), other.minY());
    const double r = std::min(maxX(), other.maxX());
    const double b = std::min(maxY(), other.maxY());
    if (r < l || b < t) return null();
    return {l, t, r - l, b - t};
  }

  // The smallest rectangle with whole-number edges that encloses this one.
  RectF integral() const {
    if (isNull()) return *this;
    const double l = std::floor(minX());
    const double t = std::floor(minY());
    return {l, t, std::ceil(maxX()) - l, std::ceil(maxY()) - t};
  }

  bool operator==(const RectF&) const = default;
};

}  // namespace vx
