#pragma once
// XInput 2 on one connection: announcing the version the backend speaks, which the server requires
// before any other XInput 2 request.

#include <cstdint>
#include <expected>

#include "platform/display/DesktopError.h"
#include "platform/display/x11/XcbConnection.h"

namespace vx::X11RawInput {

// The extension's major opcode, which its events carry; fails unless the server speaks 2.0 or later.
std::expected<std::uint8_t, DesktopError> announce(xcb_connection_t* connection);

}  // namespace vx::X11RawInput
