#pragma once
// The look presets of captions.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class CaptionStyle { minimal, creator, karaoke, developer };

template <>
struct EnumTable<CaptionStyle> {
  static constexpr std::string_view typeName = "CaptionStyle";
  static constexpr std::array cases = {
      EnumCase{CaptionStyle::minimal, "minimal", "Minimal"},
      EnumCase{CaptionStyle::creator, "creator", "Creator"},
      EnumCase{CaptionStyle::karaoke, "karaoke", "Karaoke"},
      EnumCase{CaptionStyle::developer, "developer", "Developer"},
  };
};

// The text is drawn upper-cased.
constexpr bool isUppercase(CaptionStyle style) { return style == CaptionStyle::creator; }
// The word being spoken is drawn in the highlight colour.
constexpr bool highlightsWords(CaptionStyle style) { return style == CaptionStyle::karaoke; }
constexpr bool isMonospaced(CaptionStyle style) { return style == CaptionStyle::developer; }

}  // namespace vx
