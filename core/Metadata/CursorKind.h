#pragma once
// The system cursor's shape at one pointer sample.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class CursorKind {
  arrow,
  iBeam,
  pointingHand,
  openHand,
  closedHand,
  resizeLeftRight,
  resizeUpDown,
  crosshair,
  text,
};

template <>
struct EnumTable<CursorKind> {
  static constexpr std::string_view typeName = "CursorKind";
  static constexpr std::array cases = {
      EnumCase{CursorKind::arrow, "arrow", "arrow"},
      EnumCase{CursorKind::iBeam, "iBeam", "iBeam"},
      EnumCase{CursorKind::pointingHand, "pointingHand", "pointingHand"},
      EnumCase{CursorKind::openHand, "openHand", "openHand"},
      EnumCase{CursorKind::closedHand, "closedHand", "closedHand"},
      EnumCase{CursorKind::resizeLeftRight, "resizeLeftRight", "resizeLeftRight"},
      EnumCase{CursorKind::resizeUpDown, "resizeUpDown", "resizeUpDown"},
      EnumCase{CursorKind::crosshair, "crosshair", "crosshair"},
      EnumCase{CursorKind::text, "text", "text"},
  };
};

}  // namespace vx
