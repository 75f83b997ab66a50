#pragma once
// The eight drag handles of a rectangle, each placed at a point of the rectangle in its own unit
// coordinates. Only used while dragging; never stored.

#include <array>

#include "core/Util/UnitPoint2.h"

namespace vx {

enum class ResizeHandle { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };

// Clockwise from the top-left corner, the order in which pickers draw them.
inline constexpr std::array<ResizeHandle, 8> allResizeHandles = {
    ResizeHandle::topLeft,     ResizeHandle::top,    ResizeHandle::topRight,   ResizeHandle::right,
    ResizeHandle::bottomRight, ResizeHandle::bottom, ResizeHandle::bottomLeft, ResizeHandle::left,
};

// Where the handle sits: x then y across the rectangle, (0, 0) its top-left corner.
constexpr UnitPoint2 unit(ResizeHandle handle) {
  switch (handle) {
    case ResizeHandle::topLeft:
      return {0, 0};
    case ResizeHandle::top:
      return {0.5, 0};
    case ResizeHandle::topRight:
      return {1, 0};
    case ResizeHandle::right:
      return {1, 0.5};
    case ResizeHandle::bottomRight:
      return {1, 1};
    case ResizeHandle::bottom:
      return {0.5, 1};
    case ResizeHandle::bottomLeft:
      return {0, 1};
    case ResizeHandle::left:
      return {0, 0.5};
  }
  return {0, 0};
}

}  // namespace vx
