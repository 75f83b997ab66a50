#pragma once
// One recordable thing offered to the user: a display or a window, as the source listing finds it.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "capture/CaptureTarget.h"
#include "core/Util/EnumTable.h"
#include "core/Util/Size2.h"

namespace vx {

struct CaptureSource {
  enum class Kind { display, window, application };

  // "display-1", "window-4512".
  std::string id;
  Kind kind = Kind::display;
  std::string title;
  std::optional<std::string> subtitle;
  Size2 size;
  CaptureTarget target;

  bool operator==(const CaptureSource&) const = default;
};

template <>
struct EnumTable<CaptureSource::Kind> {
  static constexpr std::string_view typeName = "Kind";
  static constexpr std::array cases = {
      EnumCase{CaptureSource::Kind::display, "display", "Display"},
      EnumCase{CaptureSource::Kind::window, "window", "Window"},
      EnumCase{CaptureSource::Kind::application, "application", "Application"},
  };
};

}  // namespace vx

template <>
struct std::hash<vx::CaptureSource> {
  std::size_t operator()(const vx::CaptureSource& source) const noexcept;
};
