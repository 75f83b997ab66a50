#pragma once
// The file container of an export.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class ExportContainer { mp4, mov, gif };

template <>
struct EnumTable<ExportContainer> {
  static constexpr std::string_view typeName = "ExportContainer";
  static constexpr std::array cases = {
      EnumCase{ExportContainer::mp4, "mp4", "MP4"},
      EnumCase{ExportContainer::mov, "mov", "MOV"},
      EnumCase{ExportContainer::gif, "gif", "GIF"},
  };
};

// Without the dot.
constexpr std::string_view fileExtension(ExportContainer container) {
  switch (container) {
    case ExportContainer::mp4:
      return "mp4";
    case ExportContainer::mov:
      return "mov";
    case ExportContainer::gif:
      return "gif";
  }
  return {};
}

}  // namespace vx
