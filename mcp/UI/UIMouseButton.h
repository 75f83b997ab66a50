#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class UIMouseButton { left, right };

template <>
struct EnumTable<UIMouseButton> {
  static constexpr std::string_view typeName = "UIMouseButton";
  static constexpr std::array cases = {
      EnumCase{UIMouseButton::left, "left", "left"},
      EnumCase{UIMouseButton::right, "right", "right"},
  };
};

}  // namespace vx

template <>
struct std::hash<vx::UIMouseButton> {
  std::size_t operator()(vx::UIMouseButton button) const noexcept {
    return std::hash<std::string_view>{}(vx::rawValue(button));
  }
};
