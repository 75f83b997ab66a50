#pragma once
// The screen the main window shows.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class Route { welcome, recorder, editor };

template <>
struct EnumTable<Route> {
  static constexpr std::string_view typeName = "Route";
  static constexpr std::array cases = {
      EnumCase{Route::welcome, "welcome", "Welcome"},
      EnumCase{Route::recorder, "recorder", "Recorder"},
      EnumCase{Route::editor, "editor", "Editor"},
  };
};

}  // namespace vx
