#pragma once
// The frame of a floating panel as the X server can take it: X11 geometry is 16 bits, so a side is
// 1…32767 pixels and a corner lies within −32768…32767.

#include <cstdint>

namespace vx {

struct PanelFrame {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 1;
  std::int32_t height = 1;

  bool operator==(const PanelFrame&) const = default;
};

// Rounds to whole pixels and clamps; a side that is not a number becomes 1, a corner 0.
PanelFrame clampPanelFrame(double x, double y, double width, double height);

}  // namespace vx
