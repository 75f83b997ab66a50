#pragma once
// Where a block dragged along a timeline lane may go without coming closer than a gap to the
// lane's other blocks.

#include <span>

#include "core/Util/UUID.h"

namespace vx::LanePacking {

// One item of a lane.
struct Span {
  UUID id;
  double start = 0;  // timeline seconds
  double duration = 0;

  double end() const { return start + duration; }
  bool operator==(const Span&) const = default;
};

// The start for the moving item nearest to `desired` inside 0 … limit − duration that keeps at
// least `gap` from every other item of the lane. When the wanted place is taken, the free place
// just before or just after the first item in the way wins, whichever is nearer to `desired` (a tie
// goes to before); when neither is free the item stays where the lane has it.
double resolve(double desired, double duration, const UUID& movingID, std::span<const Span> lane,
               double limit, double gap);

// Whether, in order of start, some span begins more than `gap` before the previous one ends: here
// the gap is an overlap allowed, not a distance required.
bool hasOverlap(std::span<const Span> spans, double gap);

}  // namespace vx::LanePacking
