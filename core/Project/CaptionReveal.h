#pragma once
// Whether a caption shows its whole line at once or its words as they are spoken.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class CaptionReveal { line, word };

template <>
struct EnumTable<CaptionReveal> {
  static constexpr std::string_view typeName = "CaptionReveal";
  static constexpr std::array cases = {
      EnumCase{CaptionReveal::line, "line", "Line by line"},
      EnumCase{CaptionReveal::word, "word", "Word by word"},
  };
};

}  // namespace vx
