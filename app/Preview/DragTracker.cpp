#include "app/Preview/DragTracker.h"

#include <cmath>

namespace vx {

void DragTracker::press(PointF at) {
  pressedAt_ = at;
  dragStart_.reset();
  releasedAsClick_ = false;
}

std::vector<DragTracker::Report> DragTracker::move(PointF at, const Geometry& current, const Change& change) {
  std::vector<Report> reports;
  if (!pressedAt_) return reports;
  const SizeF translation{at.x - pressedAt_->x, at.y - pressedAt_->y};
  if (!std::isfinite(translation.width) || !std::isfinite(translation.height)) return reports;
  if (!dragStart_) {
    if (std::hypot(translation.width, translation.height) < minimumDistance_) return reports;
    dragStart_ = current;
    reports.push_back({DragPhase::began, current});
  }
  reports.push_back({DragPhase::changed, change(*dragStart_, translation)});
  return reports;
}

std::optional<DragTracker::Report> DragTracker::release(const Geometry& current) {
  const bool pressed = pressedAt_.has_value();
  const bool dragging = dragStart_.has_value();
  pressedAt_.reset();
  dragStart_.reset();
  releasedAsClick_ = pressed && !dragging;
  if (!dragging) return std::nullopt;
  return Report{DragPhase::ended, current};
}

void DragTracker::cancel() {
  pressedAt_.reset();
  dragStart_.reset();
  releasedAsClick_ = false;
}

void DragTracker::takeOver(const DragTracker& other) {
  pressedAt_ = other.pressedAt_;
  dragStart_ = other.dragStart_;
  releasedAsClick_ = false;
}

}  // namespace vx
