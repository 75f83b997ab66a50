#pragma once
// Geometry of the screen area that is recorded: drawing it with a drag, aligning it to device
// pixels, resizing it by its handles, changing its aspect and taking the largest area of a shape.
// Rectangles are in view points with y growing downwards; a rectangle with a negative side is read
// in its standardised form. Nothing here allocates, so it is safe to call on every drag event.

#include "core/Util/AspectLock.h"
#include "core/Util/RectF.h"
#include "core/Util/ResizeHandle.h"

namespace vx::RegionMath {

// The area a drag from `from` to `to` draws, inside `bounds` and at least `minimumSide` wide where
// the bounds leave room. A free drag that misses the bounds gives the zero rectangle.
RectF selection(PointF from, PointF to, AspectLock lock, RectF bounds, double minimumSide);

// The area on whole device pixels, with even pixel sizes of at least two pixels, for `scale`
// device pixels per point; a scale that is not positive falls back to whole points.
RectF aligned(RectF rect, double scale);

// How far the area's aspect is from the lock's ratio, as a fraction of that ratio.
double ratioError(RectF rect, AspectLock lock);

// The area after dragging `handle` by the drag's total `translation`, starting from the area as it
// was when the drag began.
RectF resize(RectF area, ResizeHandle handle, SizeF translation, AspectLock lock, RectF bounds,
             double minimumSide);

// The area in the shape of `lock`, keeping about its surface and centre.
RectF reshape(RectF area, AspectLock lock, RectF bounds, double minimumSide);

// The largest area of the lock's shape inside the bounds, centred in them.
RectF maximal(RectF bounds, AspectLock lock);

}  // namespace vx::RegionMath
