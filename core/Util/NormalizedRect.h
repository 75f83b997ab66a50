#pragma once
// A rectangle in unit coordinates (origin top-left); nothing keeps it inside 0…1.

#include "core/Util/JSONCoding.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct NormalizedRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  static NormalizedRect decode(const JSONReader& r) {
    return {r.required<double>("x"), r.required<double>("y"), r.required<double>("width"),
            r.required<double>("height")};
  }
  void encode(JSONWriter& w) const {
    w.set("x", x);
    w.set("y", y);
    w.set("width", width);
    w.set("height", height);
  }
  bool operator==(const NormalizedRect&) const = default;
};

}  // namespace vx
