#include "app/Shell/QtPlatformChoice.h"

#include <ranges>
#include <string_view>

namespace vx::QtPlatformChoice {

namespace {
constexpr std::string_view kX11 = "xcb";
}

std::string platform(const char* requested) {
  if (requested == nullptr || *requested == '\0') return std::string(kX11);
  const std::string_view list(requested);
  for (const auto entry : std::views::split(list, ';')) {
    // "wayland", "wayland-egl" and Qt's other Wayland integrations, with or without options.
    if (std::string_view(entry.begin(), entry.end()).starts_with("wayland")) return std::string(kX11);
  }
  return std::string(list);
}

std::string platformTheme(const char* requested, const std::string& platform, bool sessionBus) {
  if (requested != nullptr && *requested != '\0') return requested;
  return platform == kX11 && sessionBus ? std::string("xdgdesktopportal") : std::string();
}

}  // namespace vx::QtPlatformChoice
