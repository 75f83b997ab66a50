#pragma once
// The typeface design of captions.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class CaptionFont { system, rounded, serif, mono };

template <>
struct EnumTable<CaptionFont> {
  static constexpr std::string_view typeName = "CaptionFont";
  static constexpr std::array cases = {
      EnumCase{CaptionFont::system, "system", "System"},
      EnumCase{CaptionFont::rounded, "rounded", "Rounded"},
      EnumCase{CaptionFont::serif, "serif", "Serif"},
      EnumCase{CaptionFont::mono, "mono", "Mono"},
  };
};

}  // namespace vx
