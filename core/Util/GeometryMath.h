#pragma once
// Rectangle arithmetic shared by the renderer and the editors: keeping a zoomed window inside the
// frame, resizing a rectangle by a drag handle, and placing a picture in a canvas.

#include "core/Util/ContentFit.h"
#include "core/Util/RectF.h"
#include "core/Util/ResizeHandle.h"
#include "core/Util/Size2.h"
#include "core/Util/UnitPoint2.h"

namespace vx::GeometryMath {

// The centre moved so that the window 1/scale of the frame wide and high lies inside the frame;
// a scale of 1 or less (or undefined) gives the frame's centre.
UnitPoint2 clampZoomCenter(UnitPoint2 center, double scale);

// `rect` as it was when the drag began, moved by the drag's total translation at `handle`. The
// edges opposite the handle stay put; each side is at least `minimumSide`, and `keepsAspect`
// makes the result a square of the larger side.
RectF resize(const RectF& rect, ResizeHandle handle, SizeF translation, double minimumSide, bool keepsAspect);

// The picture's rectangle in canvas pixels (origin top-left, not snapped to whole pixels), with
// `inset` a fraction of the canvas kept free on each side. The focus picks which part of a filled
// picture stays in view. All zero when there is nothing to draw.
RectF contentRect(Size2 source, Size2 canvas, ContentFit fit, UnitPoint2 focus, double inset);

}  // namespace vx::GeometryMath
