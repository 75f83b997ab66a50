#pragma once
// The pointer's shape over the timeline, from what lies under it and the gesture under way: a
// closed hand while a block moves, left-right while an edge, a trim, a cut or a marker is
// dragged, an open hand over a block, left-right over anything with an edge to drag, else the
// arrow.

#include <optional>

#include "app/Timeline/LaneModel.h"
#include "app/Timeline/TimelineDrags.h"

namespace vx {

enum class TimelineCursor { arrow, openHand, closedHand, resizeLeftRight };

// `hovered` is the item under the pointer and the part of it, when there is one.
TimelineCursor timelineCursor(std::optional<ItemKind> hovered, HitPart part, const TimelineDrags& drags);

}  // namespace vx
