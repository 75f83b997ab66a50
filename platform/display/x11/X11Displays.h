#pragma once
// The monitors of an X server from RandR 1.5.

#include <expected>
#include <vector>

#include "platform/display/DesktopError.h"
#include "platform/display/DisplayInfo.h"
#include "platform/display/x11/XcbConnection.h"

namespace vx::X11Displays {

std::expected<std::vector<DisplayInfo>, DesktopError> read(const XcbConnection& connection);

}  // namespace vx::X11Displays
