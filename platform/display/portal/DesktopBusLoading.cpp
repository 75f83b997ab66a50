// The portal and the file manager through the module of the desktop's bus, loaded with the first
// call. Without the module a portal call fails with the loader's sentence and a file call answers
// false, as when no desktop answers.

#include "platform/display/DesktopFiles.h"
#include "platform/display/portal/DesktopBusModule.h"
#include "platform/display/portal/PortalHotKeys.h"
#include "platform/display/portal/ScreenCastPortal.h"
#include "platform/module/Modules.h"

namespace vx {
namespace {

std::expected<const DesktopBusModule*, PortalError> module() {
  const auto loaded = Modules::loaded<DesktopBusModule>();
  if (!loaded) {
    // The portal's sentence ends the detail itself.
    std::string detail = loaded.error().message();
    if (detail.ends_with('.')) detail.pop_back();
    return std::unexpected(PortalError::failed(std::move(detail)));
  }
  return *loaded;
}

}  // namespace

namespace ScreenCastPortal {

std::expected<PortalVersions, PortalError> probe(const std::optional<std::string>& busAddress) {
  const auto loaded = module();
  if (!loaded) return std::unexpected(loaded.error());
  return (*loaded)->probeScreenCast(busAddress);
}

std::expected<std::unique_ptr<ScreenCastSession>, PortalError> start(
    const ScreenCastRequest& request, const std::optional<std::string>& busAddress) {
  const auto loaded = module();
  if (!loaded) return std::unexpected(loaded.error());
  return (*loaded)->startScreenCast(request, busAddress);
}

}  // namespace ScreenCastPortal

namespace PortalHotKeys {

std::expected<std::unique_ptr<HotKeys>, PortalError> open(MainQueue& mainQueue,
                                                          const std::optional<std::string>& busAddress) {
  const auto loaded = module();
  if (!loaded) return std::unexpected(loaded.error());
  return (*loaded)->openHotKeys(mainQueue, busAddress);
}

}  // namespace PortalHotKeys

namespace DesktopFiles {

bool showInFileManager(const std::string& uri) {
  const auto loaded = module();
  return loaded && (*loaded)->showInFileManager(uri);
}

bool setCustomIcon(const std::filesystem::path& folder, const std::filesystem::path& image) {
  const auto loaded = module();
  return loaded && (*loaded)->setCustomIcon(folder, image);
}

}  // namespace DesktopFiles

}  // namespace vx
