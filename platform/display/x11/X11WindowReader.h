#pragma once
// Reads what the desktop interface tells of top-level windows: title, frame, owner and state, with
// the requests for all windows sent before the first reply is awaited.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/WindowInfo.h"
#include "platform/display/x11/XcbAtoms.h"
#include "platform/display/x11/XcbConnection.h"

namespace vx::X11WindowReader {

// In the order given; windows that no longer exist are left out.
std::vector<WindowInfo> read(const XcbConnection& connection, const XcbAtoms& atoms,
                             std::span<const xcb_window_t> windows);

// The application a WM_CLASS value ("instance\0class\0") names: its class part, or the whole value
// when it has no instance part. The window list and the grabber's filter must agree on it.
std::optional<std::string> applicationID(std::string_view wmClass);

}  // namespace vx::X11WindowReader
