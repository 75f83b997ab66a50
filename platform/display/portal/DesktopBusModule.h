#pragma once
// What the module of the desktop's bus (vexmara-desktopbus.so, with GIO and what it brings: GObject,
// libmount, libselinux, libblkid) gives the program: the portal's screen casts and shortcuts, and
// the file manager's calls. Loaded with the first of them, which only a Wayland session or an
// editor's file gesture makes.

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dispatch/MainQueue.h"
#include "platform/display/HotKeys.h"
#include "platform/display/portal/PortalError.h"
#include "platform/display/portal/ScreenCastPortal.h"

namespace vx {

struct DesktopBusModule {
  static constexpr std::string_view kName = "vexmara-desktopbus";
  static constexpr const char* kEntry = "vexmaraDesktopBusModule";

  std::expected<PortalVersions, PortalError> (*probeScreenCast)(const std::optional<std::string>& busAddress);
  std::expected<std::unique_ptr<ScreenCastSession>, PortalError> (*startScreenCast)(
      const ScreenCastRequest& request, const std::optional<std::string>& busAddress);
  std::expected<std::unique_ptr<HotKeys>, PortalError> (*openHotKeys)(
      MainQueue& mainQueue, const std::optional<std::string>& busAddress);
  bool (*showInFileManager)(const std::string& uri);
  bool (*setCustomIcon)(const std::filesystem::path& folder, const std::filesystem::path& image);
};

}  // namespace vx
