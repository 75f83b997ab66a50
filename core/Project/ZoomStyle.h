#pragma once
// How a zoom magnifies: the whole virtual camera moves in, or a round lens sits over a still picture.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class ZoomStyle { camera, loupe };

template <>
struct EnumTable<ZoomStyle> {
  static constexpr std::string_view typeName = "ZoomStyle";
  static constexpr std::array cases = {
      EnumCase{ZoomStyle::camera, "camera", "Camera"},
      EnumCase{ZoomStyle::loupe, "loupe", "Loupe"},
  };
};

}  // namespace vx
