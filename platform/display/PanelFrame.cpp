#include "platform/display/PanelFrame.h"

#include <algorithm>
#include <cmath>

namespace vx {
namespace {

std::int32_t clampRounded(double value, double low, double high, double otherwise) {
  if (std::isnan(value)) return static_cast<std::int32_t>(otherwise);
  return static_cast<std::int32_t>(std::clamp(std::round(value), low, high));
}

}  // namespace

PanelFrame clampPanelFrame(double x, double y, double width, double height) {
  return PanelFrame{.x = clampRounded(x, -32768, 32767, 0),
                    .y = clampRounded(y, -32768, 32767, 0),
                    .width = clampRounded(width, 1, 32767, 1),
                    .height = clampRounded(height, 1, 32767, 1)};
}

}  // namespace vx
