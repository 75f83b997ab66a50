#include "capture/ClickTracker.h"

namespace vx {

bool ClickTracker::press(double t, UnitPoint2 p) {
  const bool isDouble = t - last_.t < doubleClickInterval && last_.position.distance(p) < doubleClickDistance;
  last_ = {t, p};
  pendingDrag_ = last_;
  return isDouble;
}

std::optional<double> ClickTracker::release(double t, UnitPoint2 p) {
  if (!pendingDrag_) return std::nullopt;
  const Press start = *pendingDrag_;
  pendingDrag_.reset();
  if (start.position.distance(p) > dragDistance && t - start.t > dragMinimumDuration) return start.t;
  return std::nullopt;
}

}  // namespace vx
