#include "capture/SourceListing.h"

#include <fmt/format.h>

#include "capture/PermissionCenter.h"
#include "platform/display/CaptureBackend.h"
#include "platform/display/WindowProtectionMark.h"
#include "platform/display/portal/WaylandDesktop.h"
#include "platform/display/x11/X11Desktop.h"

namespace vx::SourceListing {
namespace {

CaptureSource displaySource(const DisplayInfo& display) {
  const auto width = static_cast<std::int64_t>(display.frame.width);
  const auto height = static_cast<std::int64_t>(display.frame.height);
  return {
      .id = fmt::format("display-{}", display.id),
      .kind = CaptureSource::Kind::display,
      .title = display.isMain ? std::string("Main Display") : fmt::format("Display {}", display.id),
      .subtitle = fmt::format("{} \u00d7 {}", width, height),
      .size = {width, height},
      .target = CaptureTarget::display(display.id),
  };
}

bool isOffered(const WindowInfo& window, OwnWindows ownWindows) {
  if (!window.isOnScreen || !window.title || window.title->empty()) return false;
  if (window.isProtected && ownWindows == OwnWindows::leftOut) return false;
  return window.frame.width > minimumWindowSide && window.frame.height > minimumWindowSide;
}

CaptureSource windowSource(const WindowInfo& window) {
  return {
      .id = fmt::format("window-{}", window.id),
      .kind = CaptureSource::Kind::window,
      .title = *window.title,
      .subtitle = window.applicationName,
      // Cut toward zero.
      .size = {static_cast<std::int64_t>(window.frame.width), static_cast<std::int64_t>(window.frame.height)},
      .target = CaptureTarget::window(window.id),
  };
}

}  // namespace

std::expected<std::vector<CaptureSource>, SourceListingError> availableSources(Desktop& desktop,
                                                                               OwnWindows ownWindows) {
  if (!desktop.canReadScreen()) return std::unexpected(CaptureError::permissionDenied());
  const auto displays = desktop.displays();
  if (!displays) return std::unexpected(displays.error());
  const auto windows = desktop.windows();
  if (!windows) return std::unexpected(windows.error());

  std::vector<CaptureSource> sources;
  for (const DisplayInfo& display : *displays) sources.push_back(displaySource(display));
  for (const WindowInfo& window : *windows) {
    if (isOffered(window, ownWindows)) sources.push_back(windowSource(window));
  }
  return sources;
}

std::expected<std::vector<CaptureSource>, SourceListingError> availableSources() {
  auto desktop = openX11Desktop();
  if (!desktop) return std::unexpected(CaptureError::permissionDenied());
  const OwnWindows own = WindowProtectionMark::isEnabled() ? OwnWindows::leftOut : OwnWindows::offered;
  if (chooseCaptureBackend() != CaptureBackend::portal) return availableSources(**desktop, own);
  // A Wayland session reads the screen through the portal, whatever XWayland lets its clients read
  // of its root window (KWin's lets them read none of it): XWayland knows the monitors and our
  // windows, the portal's answer is the access.
  const auto wayland = makeWaylandDesktop(
      {.xwayland = std::move(*desktop),
       .pointer = std::make_shared<PortalPointer>(),
       .hasPortal = PermissionCenter().status(Permission::screenRecording) == PermissionStatus::granted});
  return availableSources(*wayland, own);
}

}  // namespace vx::SourceListing
