#pragma once
// The desktop on a Wayland session. Our windows live on XWayland, which also knows the monitors,
// so displays and windows come from the X11 desktop beside it; the pointer from the portal stream's
// cursor metadata (none when the portal draws it into the pictures), the screen counts as readable
// when the portal is there, and clicks and keys come from `input` where the input devices can be
// read (Wayland gives them to no other client).

#include <functional>
#include <memory>

#include "platform/display/Desktop.h"
#include "platform/display/portal/PortalPointer.h"

namespace vx {

struct WaylandDesktopParts {
  // XWayland's desktop.
  std::unique_ptr<Desktop> xwayland;
  std::shared_ptr<PortalPointer> pointer;
  // Whether the ScreenCast portal answered.
  bool hasPortal = false;
  // Raw input from the input devices; empty when they cannot be read.
  std::function<std::expected<std::unique_ptr<InputMonitor>, DesktopError>(InputHandlers)> monitorInput{};
};

std::unique_ptr<Desktop> makeWaylandDesktop(WaylandDesktopParts parts);

}  // namespace vx
