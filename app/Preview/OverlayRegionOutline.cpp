#include "app/Preview/OverlayRegionOutline.h"

namespace vx {

bool OverlayRegionOutline::hits(PointF at) const {
  return at.x >= rect_.minX() && at.x <= rect_.maxX() && at.y >= rect_.minY() && at.y <= rect_.maxY();
}

void OverlayRegionOutline::move(PointF at) { report(tracker_.move(at, rect_, DragTracker::offset)); }

void OverlayRegionOutline::release(PointF) {
  if (auto ended = tracker_.release(rect_)) {
    report({*ended});
    return;
  }
  if (tracker_.releasedAsClick() && onSelect_) onSelect_();
}

}  // namespace vx
