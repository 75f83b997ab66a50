#pragma once
// The kind of demo a recording is; it also picks the Auto Polish preset.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class DemoMode { website, desktopApp, mobileApp, dashboard, terminal, plain };

template <>
struct EnumTable<DemoMode> {
  static constexpr std::string_view typeName = "DemoMode";
  static constexpr std::array cases = {
      EnumCase{DemoMode::website, "website", "Website"},
      EnumCase{DemoMode::desktopApp, "desktopApp", "Desktop App"},
      EnumCase{DemoMode::mobileApp, "mobileApp", "Mobile App"},
      EnumCase{DemoMode::dashboard, "dashboard", "SaaS Dashboard"},
      EnumCase{DemoMode::terminal, "terminal", "Terminal / Code"},
      EnumCase{DemoMode::plain, "plain", "Plain"},
  };
};

// One line on the look the mode's Auto Polish preset gives.
constexpr std::string_view summary(DemoMode mode) {
  switch (mode) {
    case DemoMode::website:
      return "Browser frame, wide zooms, soft gradient.";
    case DemoMode::desktopApp:
      return "Rounded window, deep shadow, medium zooms.";
    case DemoMode::mobileApp:
      return "Device frame, tight zooms, vertical-friendly.";
    case DemoMode::dashboard:
      return "Gentle zooms — large UI stays readable.";
    case DemoMode::terminal:
      return "Strong zooms and crisp cursor for small text.";
    case DemoMode::plain:
      return "No polish. Exactly what you recorded.";
  }
  return {};
}

}  // namespace vx
