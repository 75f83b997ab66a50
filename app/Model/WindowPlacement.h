#pragma once
// Where a window and a sheet go on the desktop: within the work area the window manager leaves
// free of panels (_NET_WORKAREA), and a sheet centred on the window it belongs to. Frames include
// the window manager's decorations; all in global points, y downward.

#include "core/Util/RectF.h"

namespace vx::WindowPlacement {

// `frame` moved, and where it is larger shrunk, so that it lies within `workArea`; a frame already
// within it stays where it is.
RectF within(const RectF& frame, const RectF& workArea);

// A sheet of `size` centred on its window's frame, then held within the work area.
RectF centredOn(SizeF size, const RectF& window, const RectF& workArea);

}  // namespace vx::WindowPlacement
