#pragma once
// The timing curves that zooms store and the renderer animates with, and the linear blend of two
// numbers.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class Easing { linear, easeIn, easeOut, smooth, spring, anticipate };

template <>
struct EnumTable<Easing> {
  static constexpr std::string_view typeName = "Easing";
  static constexpr std::array cases = {
      EnumCase{Easing::linear, "linear", "Linear"},
      EnumCase{Easing::easeIn, "easeIn", "Ease In"},
      EnumCase{Easing::easeOut, "easeOut", "Ease Out"},
      EnumCase{Easing::smooth, "smooth", "Smooth"},
      EnumCase{Easing::spring, "spring", "Spring"},
      EnumCase{Easing::anticipate, "anticipate", "Anticipate"},
  };
};

// The eased value of `progress`, which is first limited to 0…1. Exactly 0 at 0 and 1 at 1 for
// every curve, so ramps meet a hold without a step; `spring` and `anticipate` leave 0…1 between.
double apply(Easing curve, double progress);

// a + (b − a)·t; t is not clamped.
constexpr double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace vx
