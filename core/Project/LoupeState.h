#pragma once
// The loupe lens at one time, resolved from the loupe-style zooms for a frame. Never stored.

#include <cstddef>
#include <functional>

#include "core/Util/UnitPoint2.h"

namespace vx {

struct LoupeState {
  UnitPoint2 center;         // the source point under the middle of the lens, each coordinate 0…1
  double radius = 0;         // a share of the picture, in the units of ZoomEvent::loupeSize
  double magnification = 1;  // 1 is none
  double presence = 0;       // the event's envelope, fading the glass in and out

  bool operator==(const LoupeState&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::LoupeState> {
  std::size_t operator()(const vx::LoupeState& l) const noexcept {
    // 0.0 and -0.0 compare equal, so they must hash alike.
    const auto number = [](double v) { return std::hash<double>{}(v == 0 ? 0.0 : v); };
    std::size_t h = std::hash<vx::UnitPoint2>{}(l.center);
    for (std::size_t part : {number(l.radius), number(l.magnification), number(l.presence)})
      h = h * 31 + part;
    return h;
  }
};
