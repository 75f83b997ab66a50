#pragma once
// What a pointer gesture on the timeline commits when the button comes up: the gesture, the item
// it started on and the live values of the drag in, one document action (or none) out.

#include <optional>

#include "app/Timeline/LaneModel.h"
#include "app/Timeline/TimelineAction.h"
#include "app/Timeline/TimelineDrags.h"

namespace vx::TimelineGestures {

enum class Gesture { click, background, move, leadingEdge, trailingEdge, trim, cut, marker };

// How a drag ended, as the pressed block and the drag state tell it.
struct Ending {
  Gesture gesture = Gesture::background;
  ItemKind kind = ItemKind::clip;
  UUID item;
  // The audio track of the row pressed.
  std::optional<UUID> track;
  // The start a move ends at, the span an edge drag ends at (none: barely moved).
  std::optional<double> movedTo;
  std::optional<TrimBlock> resizedTo;
};

// The action that ends the gesture. Texts (`overlay`) are made the user's by a move or an edge
// drag; privacy regions keep their mark. A click and a scrub of the background commit nothing.
std::optional<TimelineAction> commit(const Ending& ending, const TimelineDrags& drags);

}  // namespace vx::TimelineGestures
