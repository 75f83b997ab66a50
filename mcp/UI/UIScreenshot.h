#pragma once
// A picture of a window or display. Pixel (px, py) lies at the screen point
// frame.x + px × frame.width ÷ pixelWidth, frame.y + py × frame.height ÷ pixelHeight.

#include <cstdint>
#include <vector>

#include "mcp/UI/UIRect.h"

namespace vx {

struct UIScreenshot {
  std::vector<std::uint8_t> png;
  UIRect frame;  // the captured area in screen points
  std::int64_t pixelWidth = 0;
  std::int64_t pixelHeight = 0;
  bool operator==(const UIScreenshot&) const = default;
};

}  // namespace vx
