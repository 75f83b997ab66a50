#pragma once
// How a covered region is drawn: an opaque mask or a blur.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class RedactionStyle { mask, blur };

template <>
struct EnumTable<RedactionStyle> {
  static constexpr std::string_view typeName = "RedactionStyle";
  static constexpr std::array cases = {
      EnumCase{RedactionStyle::mask, "mask", "Mask"},
      EnumCase{RedactionStyle::blur, "blur", "Blur"},
  };
};

}  // namespace vx
