#pragma once
// The monitors of an X server from RandR 1.5.

#include <cstdint>
#include <expected>
#include <vector>

#include "platform/display/DesktopError.h"
#include "platform/display/DisplayInfo.h"
#include "platform/display/x11/XcbConnection.h"

namespace vx::X11Displays {

// Set in the id of a monitor that shows no RandR output (one made with `xrandr --setmonitor ...
// none`): its id is this bit with the monitor's name atom; every other monitor's id is its first
// output's.
inline constexpr std::uint32_t outputlessIDBit = 0x80000000u;

std::expected<std::vector<DisplayInfo>, DesktopError> read(const XcbConnection& connection);

}  // namespace vx::X11Displays
