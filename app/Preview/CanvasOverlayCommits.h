#pragma once
// What each canvas piece's change writes into the document: the crop, a region's rectangle, a
// redaction from the playhead on, the camera bubble, the loupe's centre, a text's position. Each
// takes the geometry in view points with what the piece was computed with; none writes a value
// that is not finite, and an id no item has changes nothing.

#include "app/Preview/CanvasOverlayState.h"
#include "app/Preview/DragPhase.h"

namespace vx {

class OpenDocument;

namespace CanvasOverlayCommits {

inline constexpr double kSmallestCropSide = 0.1;
inline constexpr double kWholeFrame = 0.995;
inline constexpr double kSmallestBubble = 0.06;
inline constexpr double kLargestBubble = 0.6;

void commitCrop(DemoProject& project, const RectF& viewRect, double scale, const FrameComposer& composer,
                const FrameState& state);
void commitRegion(DemoProject& project, const UUID& id, const RectF& viewRect, double scale,
                  const FrameComposer& composer, const FrameState& state);
// `time` is the playhead (presentation seconds).
void commitRedaction(DemoProject& project, const UUID& id, const RectF& viewRect, double scale,
                     const FrameComposer& composer, const FrameState& state, double time);
void commitCamera(DemoProject& project, const RectF& viewRect, double scale, Size2 canvas, double time);
void commitLoupe(DemoProject& project, const UUID& id, PointF viewPoint, double scale, const FrameComposer& composer,
                 const FrameState& state);
void commitText(DemoProject& project, const UUID& id, PointF viewPoint, double scale, Size2 canvas);

// One report of a piece's drag, turned into the document's brackets and edits: `began` selects (a
// dragged outline), opens the bracket and writes; `changed` writes; `ended` closes the bracket.
void apply(OpenDocument& document, const OverlayPiece& piece, const CanvasOverlayLayout& layout,
           DragPhase phase, const RectF& geometry);

}  // namespace CanvasOverlayCommits

}  // namespace vx
