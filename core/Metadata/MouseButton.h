#pragma once
// Which mouse button a click pressed: the primary, the secondary, or any other.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class MouseButton { left, right, middle };

template <>
struct EnumTable<MouseButton> {
  static constexpr std::string_view typeName = "MouseButton";
  static constexpr std::array cases = {
      EnumCase{MouseButton::left, "left", "left"},
      EnumCase{MouseButton::right, "right", "right"},
      EnumCase{MouseButton::middle, "middle", "middle"},
  };
};

}  // namespace vx
