#pragma once
// The desktop of an X11 display server, through xcb: RandR monitors, the EWMH client list and active
// window, XQueryPointer, a one-pixel GetImage, and XInput 2 raw events on the root window.

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/Desktop.h"

namespace vx {

// Connects to `displayName` (":1"), or to $DISPLAY when absent. The desktop owns one connection,
// whose requests it serialises; each input monitor opens its own for its thread. Make one desktop
// per thread that queries often, so that they do not wait on each other.
std::expected<std::unique_ptr<Desktop>, DesktopError> openX11Desktop(
    std::optional<std::string> displayName = std::nullopt);

// Called once, on one thread, before several threads connect to X servers at once (the toolkit's
// connection among them): the authority file's name is kept in a buffer the X libraries make,
// unguarded, at the first connection, which two first connections at once would each make.
void prepareX11ConnectionsOnThreads();

}  // namespace vx
