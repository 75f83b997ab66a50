#include "app/Timeline/TimelineCursor.h"

namespace vx {

TimelineCursor timelineCursor(std::optional<ItemKind> hovered, HitPart part, const TimelineDrags& drags) {
  if (drags.moving) return TimelineCursor::closedHand;
  if (drags.resizing || drags.trimming || drags.cutDrag || drags.moveDrag) return TimelineCursor::resizeLeftRight;
  if (!hovered) return TimelineCursor::arrow;
  switch (*hovered) {
    case ItemKind::trimHandle:
    case ItemKind::cutHandle:
    case ItemKind::marker:
      return TimelineCursor::resizeLeftRight;
    case ItemKind::zoom:
    case ItemKind::overlay:
    case ItemKind::region:
    case ItemKind::caption:
    case ItemKind::audioClip:
      return part == HitPart::body ? TimelineCursor::openHand : TimelineCursor::resizeLeftRight;
    default:
      return TimelineCursor::arrow;
  }
}

}  // namespace vx
