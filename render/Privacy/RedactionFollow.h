#pragma once
// Where the privacy scan's findings went from one picture to the next: measured on the pixels
// around each (a page scrolled, a window dragged), or, where a finding's own neighbourhood cannot
// tell (it has just left the screen, or the recogniser lost a line of a scrolling page), as the
// nearest finding that did move.

#include <optional>
#include <span>
#include <vector>

#include "core/Privacy/RedactionSighting.h"
#include "platform/media/PixelBuffer.h"
#include "render/Privacy/FrameTextRecognition.h"
#include "render/Privacy/RedactionMotion.h"

namespace vx::RedactionScanner::Follow {

// A finding moves as another that moved at most this far away (unit coordinates, centres).
inline constexpr double kReach = 0.25;

struct Move {
  std::optional<PictureShift> shift;  // none: the move cannot be told
  bool byNeighbour = false;           // the nearest moved finding's move, not told by its own pixels
};

// The moves of `found` from the picture `before` to `after`: none for the findings on rows outside
// `changed` (none: no row changed); without `before` the others cannot be told.
std::vector<Move> moves(std::span<const RedactionSighting> found, const PixelBuffer* before,
                        const PixelBuffer& after, const std::optional<Band>& changed);

// Whether the finding lies on the rows (none: no rows).
bool touches(const RedactionSighting& s, const std::optional<Band>& rows);

// The finding moved by `by`; none once it has left the frame.
std::optional<RedactionSighting> movedBy(RedactionSighting s, const PictureShift& by);

}  // namespace vx::RedactionScanner::Follow
