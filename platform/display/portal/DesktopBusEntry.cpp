// The entry of the module of the desktop's bus: the table of what it holds.

#include "platform/display/portal/DesktopBusModule.h"
#include "platform/display/portal/GioDesktopFiles.h"
#include "platform/display/portal/PortalHotKeys.h"
#include "platform/display/portal/ScreenCastPortal.h"
#include "platform/module/Modules.h"

namespace vx {
namespace {

std::expected<PortalVersions, PortalError> probeScreenCast(const std::optional<std::string>& busAddress) {
  return ScreenCastPortal::probe(busAddress);
}

std::expected<std::unique_ptr<ScreenCastSession>, PortalError> startScreenCast(
    const ScreenCastRequest& request, const std::optional<std::string>& busAddress) {
  return ScreenCastPortal::start(request, busAddress);
}

std::expected<std::unique_ptr<HotKeys>, PortalError> openHotKeys(
    MainQueue& mainQueue, const std::optional<std::string>& busAddress) {
  return PortalHotKeys::open(mainQueue, busAddress);
}

constexpr DesktopBusModule kTable{
    .probeScreenCast = &probeScreenCast,
    .startScreenCast = &startScreenCast,
    .openHotKeys = &openHotKeys,
    .showInFileManager = &GioDesktopFiles::showInFileManager,
    .setCustomIcon = &GioDesktopFiles::setCustomIcon,
};

}  // namespace
}  // namespace vx

VEXMARA_MODULE_ENTRY const vx::DesktopBusModule* vexmaraDesktopBusModule() { return &vx::kTable; }
