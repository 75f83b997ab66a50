#pragma once
// A point in unit coordinates of a picture: 0…1 across its width and height, origin top-left,
// y growing downwards.

#include <cmath>
#include <cstddef>
#include <functional>

#include "core/Util/JSONCoding.h"
#include "core/Util/RectF.h"

namespace vx {

struct UnitPoint2 {
  double x = 0;
  double y = 0;

  static constexpr UnitPoint2 center() { return {0.5, 0.5}; }

  // a + t·(b − a) per coordinate; t outside 0…1 extrapolates.
  static constexpr UnitPoint2 lerp(UnitPoint2 a, UnitPoint2 b, double t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
  }

  // In unit coordinates: a horizontal and a vertical unit count the same, whatever the aspect.
  double distance(UnitPoint2 other) const {
    const double dx = other.x - x;
    const double dy = other.y - y;
    return std::sqrt(dx * dx + dy * dy);
  }

  constexpr UnitPoint2 clamped() const { return {clampUnit(x), clampUnit(y)}; }

  constexpr UnitPoint2 operator+(UnitPoint2 other) const { return {x + other.x, y + other.y}; }

  constexpr PointF cgPoint() const { return {x, y}; }

  static UnitPoint2 decode(const JSONReader& r) { return {r.required<double>("x"), r.required<double>("y")}; }
  void encode(JSONWriter& w) const {
    w.set("x", x);
    w.set("y", y);
  }
  bool operator==(const UnitPoint2&) const = default;

 private:
  static constexpr double clampUnit(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
};

}  // namespace vx

template <>
struct std::hash<vx::UnitPoint2> {
  std::size_t operator()(const vx::UnitPoint2& p) const noexcept {
    // 0.0 and -0.0 compare equal, so they must hash alike.
    const std::size_t hx = std::hash<double>{}(p.x == 0 ? 0.0 : p.x);
    const std::size_t hy = std::hash<double>{}(p.y == 0 ? 0.0 : p.y);
    return hx * 31 + hy;
  }
};
