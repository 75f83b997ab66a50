#pragma once
// How the recorded pointer is drawn, in the order of the inspector's picker.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class CursorStyle { native, circle, filled, outline, glow, minimal, spotlight };

template <>
struct EnumTable<CursorStyle> {
  static constexpr std::string_view typeName = "CursorStyle";
  static constexpr std::array cases = {
      EnumCase{CursorStyle::native, "native", "Native"},
      EnumCase{CursorStyle::circle, "circle", "Circle"},
      EnumCase{CursorStyle::filled, "filled", "Filled"},
      EnumCase{CursorStyle::outline, "outline", "Outline"},
      EnumCase{CursorStyle::glow, "glow", "Glow"},
      EnumCase{CursorStyle::minimal, "minimal", "Minimal"},
      EnumCase{CursorStyle::spotlight, "spotlight", "Spotlight"},
  };
};

}  // namespace vx
