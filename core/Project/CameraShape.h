#pragma once
// The outline of the camera bubble.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class CameraShape { circle, roundedSquare, square, full, wide };

template <>
struct EnumTable<CameraShape> {
  static constexpr std::string_view typeName = "CameraShape";
  static constexpr std::array cases = {
      EnumCase{CameraShape::circle, "circle", "Circle"},
      EnumCase{CameraShape::roundedSquare, "roundedSquare", "Rounded"},
      EnumCase{CameraShape::square, "square", "Square"},
      EnumCase{CameraShape::full, "full", "Full"},
      EnumCase{CameraShape::wide, "wide", "Wide (whole picture)"},
  };
};

// Width ÷ height of the bubble: the whole 16:9 picture for `wide`, square for every other shape.
constexpr double aspect(CameraShape shape) { return shape == CameraShape::wide ? 16.0 / 9.0 : 1.0; }

}  // namespace vx
