#pragma once
// The corner or edge of the canvas where the camera bubble sits.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

enum class CameraPlacement { bottomLeft, bottomRight, topLeft, topRight, left, right, top, bottom };

template <>
struct EnumTable<CameraPlacement> {
  static constexpr std::string_view typeName = "CameraPlacement";
  static constexpr std::array cases = {
      EnumCase{CameraPlacement::bottomLeft, "bottomLeft", "Bottom Left"},
      EnumCase{CameraPlacement::bottomRight, "bottomRight", "Bottom Right"},
      EnumCase{CameraPlacement::topLeft, "topLeft", "Top Left"},
      EnumCase{CameraPlacement::topRight, "topRight", "Top Right"},
      EnumCase{CameraPlacement::left, "left", "Left Edge"},
      EnumCase{CameraPlacement::right, "right", "Right Edge"},
      EnumCase{CameraPlacement::top, "top", "Top Edge"},
      EnumCase{CameraPlacement::bottom, "bottom", "Bottom Edge"},
  };
};

constexpr bool isCorner(CameraPlacement placement) {
  switch (placement) {
    case CameraPlacement::bottomLeft:
    case CameraPlacement::bottomRight:
    case CameraPlacement::topLeft:
    case CameraPlacement::topRight:
      return true;
    default:
      return false;
  }
}

// The placement's point on the canvas in unit coordinates, y growing downwards.
constexpr UnitPoint2 anchor(CameraPlacement placement) {
  switch (placement) {
    case CameraPlacement::bottomLeft:
      return {0, 1};
    case CameraPlacement::bottomRight:
      return {1, 1};
    case CameraPlacement::topLeft:
      return {0, 0};
    case CameraPlacement::topRight:
      return {1, 0};
    case CameraPlacement::left:
      return {0, 0.5};
    case CameraPlacement::right:
      return {1, 0.5};
    case CameraPlacement::top:
      return {0.5, 0};
    case CameraPlacement::bottom:
      return {0.5, 1};
  }
  return UnitPoint2::center();
}

// The diagonally opposite corner, or the facing edge.
constexpr CameraPlacement opposite(CameraPlacement placement) {
  switch (placement) {
    case CameraPlacement::bottomLeft:
      return CameraPlacement::topRight;
    case CameraPlacement::bottomRight:
      return CameraPlacement::topLeft;
    case CameraPlacement::topLeft:
      return CameraPlacement::bottomRight;
    case CameraPlacement::topRight:
      return CameraPlacement::bottomLeft;
    case CameraPlacement::left:
      return CameraPlacement::right;
    case CameraPlacement::right:
      return CameraPlacement::left;
    case CameraPlacement::top:
      return CameraPlacement::bottom;
    case CameraPlacement::bottom:
      return CameraPlacement::top;
  }
  return placement;
}

}  // namespace vx
