#pragma once
// What is drawn at each click, in the order of the inspector's picker.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class ClickEffect { none, ripple, prism, pulse, ring, spotlight };

template <>
struct EnumTable<ClickEffect> {
  static constexpr std::string_view typeName = "ClickEffect";
  static constexpr std::array cases = {
      EnumCase{ClickEffect::none, "none", "None"},
      EnumCase{ClickEffect::ripple, "ripple", "Ripple"},
      EnumCase{ClickEffect::prism, "prism", "Colour ripple"},
      EnumCase{ClickEffect::pulse, "pulse", "Pulse"},
      EnumCase{ClickEffect::ring, "ring", "Ring"},
      EnumCase{ClickEffect::spotlight, "spotlight", "Spotlight"},
  };
};

}  // namespace vx
