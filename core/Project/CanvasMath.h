#pragma once
// The canvas sizes that the shape and quality pickers make, and how much of the canvas the
// recording covers. The document's canvas edits apply these to its canvas and export size.

#include "core/Project/CanvasAspect.h"
#include "core/Project/CanvasQuality.h"
#include "core/Util/Size2.h"

namespace vx::CanvasMath {

// The canvas in `aspect`'s shape with the current canvas's short edge (at least 2).
Size2 resizedToAspect(Size2 canvas, Size2 source, const CanvasAspect& aspect);

// The canvas with `quality`'s short edge, keeping its shape: the preset shape it matches, else its
// own ratio. A canvas without a width has no shape to keep and takes the recording's.
Size2 resizedToQuality(Size2 canvas, Size2 source, CanvasQuality quality);

// The fraction of the canvas area the recording covers when fitted inside it; 0 when either has
// no area.
double contentCoverage(Size2 canvas, Size2 source);

}  // namespace vx::CanvasMath
