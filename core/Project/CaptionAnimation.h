#pragma once
// How each caption cue enters.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class CaptionAnimation { appear, fade, slide };

template <>
struct EnumTable<CaptionAnimation> {
  static constexpr std::string_view typeName = "CaptionAnimation";
  static constexpr std::array cases = {
      EnumCase{CaptionAnimation::appear, "appear", "Appear"},
      EnumCase{CaptionAnimation::fade, "fade", "Fade in"},
      EnumCase{CaptionAnimation::slide, "slide", "Slide in"},
  };
};

}  // namespace vx
