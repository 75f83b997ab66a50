#pragma once
// Where the camera pane sits when the canvas is split into a camera pane and a screen pane.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class SplitArrangement { cameraTop, cameraBottom, cameraLeft, cameraRight };

template <>
struct EnumTable<SplitArrangement> {
  static constexpr std::string_view typeName = "SplitArrangement";
  static constexpr std::array cases = {
      EnumCase{SplitArrangement::cameraTop, "cameraTop", "Camera on top"},
      EnumCase{SplitArrangement::cameraBottom, "cameraBottom", "Camera below"},
      EnumCase{SplitArrangement::cameraLeft, "cameraLeft", "Camera left"},
      EnumCase{SplitArrangement::cameraRight, "cameraRight", "Camera right"},
  };
};

// The panes are stacked and share the canvas width; otherwise they stand side by side.
constexpr bool isStacked(SplitArrangement arrangement) {
  return arrangement == SplitArrangement::cameraTop || arrangement == SplitArrangement::cameraBottom;
}

// The camera pane comes first along the split axis: on top, or on the left.
constexpr bool cameraIsFirst(SplitArrangement arrangement) {
  return arrangement == SplitArrangement::cameraTop || arrangement == SplitArrangement::cameraLeft;
}

}  // namespace vx
