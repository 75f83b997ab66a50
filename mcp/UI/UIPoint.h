#pragma once
// A position on the screen in points, the units in which the UI tools take x and y.

namespace vx {

struct UIPoint {
  double x = 0;
  double y = 0;
  bool operator==(const UIPoint&) const = default;
};

}  // namespace vx
