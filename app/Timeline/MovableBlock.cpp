#include "app/Timeline/MovableBlock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx {

MovableBlock movableBlock(const UUID& id, double start, double duration, double limit,
                          std::shared_ptr<const std::vector<LanePacking::Span>> lane, double minDuration,
                          std::optional<MovableBlock::Bounds> trimBounds, bool canTrim) {
  MovableBlock block;
  block.id = id;
  block.start = start;
  block.duration = duration;
  block.limit = limit;
  block.lane = lane ? std::move(lane) : std::make_shared<const std::vector<LanePacking::Span>>();
  block.minDuration = minDuration;
  block.trimBounds = trimBounds;
  block.canTrim = canTrim;
  return block;
}

MoveDrag MovableBlock::moved(double translation) const {
  const double desired = start + translation;
  return {id, LanePacking::resolve(desired, duration, id, *lane, limit, kGap)};
}

MovableBlock::Bounds MovableBlock::edgeBounds() const {
  double before = 0;
  double after = limit;
  const double end = start + duration;
  for (const LanePacking::Span& other : *lane) {
    if (other.id == id) continue;
    if (other.end() <= start + kNeighbourSlack) before = std::max(before, other.end());
    if (other.start >= end - kNeighbourSlack) after = std::min(after, other.start);
  }
  Bounds bounds{before, after};
  if (trimBounds) {
    bounds.lower = std::max(bounds.lower, trimBounds->lower);
    bounds.upper = std::min(bounds.upper, trimBounds->upper);
  }
  return bounds;
}

TrimBlock MovableBlock::leadingDragged(double translation) const {
  const double end = start + duration;
  const double newStart = std::min(end - minDuration, std::max(edgeBounds().lower, start + translation));
  return {id, newStart, end - newStart};
}

TrimBlock MovableBlock::trailingDragged(double translation) const {
  const double end = start + duration;
  const double newEnd = std::max(std::min(edgeBounds().upper, end + translation), start + minDuration);
  return {id, start, newEnd - start};
}

std::optional<double> MovableBlock::moveCommit(const std::optional<MoveDrag>& drag) const {
  if (!drag || drag->id != id || !(std::abs(drag->start - start) > kLeastChange)) return std::nullopt;
  return drag->start;
}

std::optional<TrimBlock> MovableBlock::trimCommit(const std::optional<TrimBlock>& drag) const {
  if (!drag || drag->id != id) return std::nullopt;
  if (!(std::abs(drag->start - start) > kLeastChange) && !(std::abs(drag->duration - duration) > kLeastChange))
    return std::nullopt;
  return drag;
}

double MovableBlock::liveStart(const TimelineDrags& drags) const {
  if (drags.resizing && drags.resizing->id == id) return drags.resizing->start;
  if (drags.moving && drags.moving->id == id) return drags.moving->start;
  return start;
}

double MovableBlock::liveDuration(const TimelineDrags& drags) const {
  if (drags.resizing && drags.resizing->id == id) return drags.resizing->duration;
  return duration;
}

bool MovableBlock::showsHandles(bool isSelected, const TimelineDrags& drags) const {
  if (!canTrim) return false;
  if (drags.moving && drags.moving->id == id) return false;
  return isSelected || drags.hoveredBlock == id || (drags.resizing && drags.resizing->id == id);
}

}  // namespace vx
