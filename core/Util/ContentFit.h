#pragma once
// How a picture fills a frame.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class ContentFit { fit, fill, stretch };

template <>
struct EnumTable<ContentFit> {
  static constexpr std::string_view typeName = "ContentFit";
  static constexpr std::array cases = {
      EnumCase{ContentFit::fit, "fit", "Fit"},
      EnumCase{ContentFit::fill, "fill", "Fill"},
      EnumCase{ContentFit::stretch, "stretch", "Stretch"},
  };
};

}  // namespace vx
