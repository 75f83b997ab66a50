#include "app/Model/WindowPlacement.h"

#include <algorithm>

namespace vx::WindowPlacement {

RectF within(const RectF& frame, const RectF& workArea) {
  RectF r = frame.standardized();
  const RectF area = workArea.standardized();
  if (!(area.width > 0) || !(area.height > 0)) return r;
  r.width = std::min(r.width, area.width);
  r.height = std::min(r.height, area.height);
  r.x = std::clamp(r.x, area.x, area.maxX() - r.width);
  r.y = std::clamp(r.y, area.y, area.maxY() - r.height);
  return r;
}

RectF centredOn(SizeF size, const RectF& window, const RectF& workArea) {
  const RectF w = window.standardized();
  return within({w.midX() - size.width / 2, w.midY() - size.height / 2, size.width, size.height}, workArea);
}

}  // namespace vx::WindowPlacement
