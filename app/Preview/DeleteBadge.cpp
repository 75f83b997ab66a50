#include "app/Preview/DeleteBadge.h"

namespace vx {

bool DeleteBadge::hits(PointF at) const {
  return at.x >= origin_.x && at.x <= origin_.x + kSide && at.y >= origin_.y && at.y <= origin_.y + kSide;
}

void DeleteBadge::release(PointF at) {
  const bool pressed = tracker_.isPressed();
  tracker_.cancel();
  if (pressed && hits(at) && action_) action_();
}

}  // namespace vx
