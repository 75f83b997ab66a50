#pragma once
// The virtual camera at one time, resolved from the camera-style zooms for a frame. Never stored.

#include <cstddef>
#include <functional>

#include "core/Util/UnitPoint2.h"

namespace vx {

struct CameraState {
  double scale = 1;                          // 1 shows the whole picture, 2 half its width and height
  UnitPoint2 center = UnitPoint2::center();  // the source point at the middle of the view
  double motionBlur = 0;                     // normally 0…1
  double velocity = 0;                       // 0…1, a share of full speed

  // The camera when no zoom is active.
  static constexpr CameraState identity() { return {1, UnitPoint2::center(), 0, 0}; }

  bool operator==(const CameraState&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::CameraState> {
  std::size_t operator()(const vx::CameraState& c) const noexcept {
    // 0.0 and -0.0 compare equal, so they must hash alike.
    const auto number = [](double v) { return std::hash<double>{}(v == 0 ? 0.0 : v); };
    std::size_t h = number(c.scale);
    for (std::size_t part : {std::hash<vx::UnitPoint2>{}(c.center), number(c.motionBlur), number(c.velocity)})
      h = h * 31 + part;
    return h;
  }
};
