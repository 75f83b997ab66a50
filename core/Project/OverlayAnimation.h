#pragma once
// How an overlay or a title card enters and leaves.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class OverlayAnimation { none, fade, slideUp, slideDown, scale, typewriter, spring };

template <>
struct EnumTable<OverlayAnimation> {
  static constexpr std::string_view typeName = "OverlayAnimation";
  static constexpr std::array cases = {
      EnumCase{OverlayAnimation::none, "none", "None"},
      EnumCase{OverlayAnimation::fade, "fade", "Fade"},
      EnumCase{OverlayAnimation::slideUp, "slideUp", "Slide Up"},
      EnumCase{OverlayAnimation::slideDown, "slideDown", "Slide Down"},
      EnumCase{OverlayAnimation::scale, "scale", "Scale"},
      EnumCase{OverlayAnimation::typewriter, "typewriter", "Typewriter"},
      EnumCase{OverlayAnimation::spring, "spring", "Spring"},
  };
};

}  // namespace vx
