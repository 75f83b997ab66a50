#include "app/Preview/MoveHandle.h"

#include <cmath>

namespace vx {

bool MoveHandle::hits(PointF at) const { return std::hypot(at.x - center_.x, at.y - center_.y) <= kSide / 2; }

void MoveHandle::move(PointF at) { report(tracker_.move(at, geometry(), DragTracker::offset)); }

void MoveHandle::release(PointF) {
  if (auto ended = tracker_.release(geometry())) report({*ended});
}

}  // namespace vx
