#pragma once
// A rectangle in unit coordinates (origin top-left); nothing keeps it inside 0…1.

#include <cstddef>
#include <functional>

#include "core/Util/JSONCoding.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct NormalizedRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  // A negative or undefined side counts as 0.
  constexpr double area() const { return nonNegative(width) * nonNegative(height); }

  constexpr UnitPoint2 center() const { return {x + width * 0.5, y + height * 0.5}; }

  // All four edges belong to the rectangle; one with a negative side contains nothing.
  constexpr bool contains(UnitPoint2 p) const {
    return x <= p.x && p.x <= x + width && y <= p.y && p.y <= y + height;
  }

  static NormalizedRect decode(const JSONReader& r) {
    return {r.required<double>("x"), r.required<double>("y"), r.required<double>("width"),
            r.required<double>("height")};
  }
  void encode(JSONWriter& w) const {
    // Keys in the document's order, so that the writer has nothing to sort.
    w.set("height", height);
    w.set("width", width);
    w.set("x", x);
    w.set("y", y);
  }
  bool operator==(const NormalizedRect&) const = default;

 private:
  static constexpr double nonNegative(double v) { return v > 0 ? v : 0; }
};

}  // namespace vx

template <>
struct std::hash<vx::NormalizedRect> {
  std::size_t operator()(const vx::NormalizedRect& r) const noexcept {
    // 0.0 and -0.0 compare equal, so they must hash alike.
    std::size_t h = 0;
    for (double v : {r.x, r.y, r.width, r.height}) h = h * 31 + std::hash<double>{}(v == 0 ? 0.0 : v);
    return h;
  }
};
