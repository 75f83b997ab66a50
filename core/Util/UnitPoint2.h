#pragma once
// A point in unit coordinates of a picture: 0…1 across its width and height, origin top-left,
// y growing downwards.

#include <cstddef>
#include <functional>

#include "core/Util/JSONCoding.h"

namespace vx {

struct UnitPoint2 {
  double x = 0;
  double y = 0;

  static UnitPoint2 decode(const JSONReader& r) { return {r.required<double>("x"), r.required<double>("y")}; }
  void encode(JSONWriter& w) const {
    w.set("x", x);
    w.set("y", y);
  }
  bool operator==(const UnitPoint2&) const = default;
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
