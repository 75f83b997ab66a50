#pragma once
// Whether the input devices can be read: on Wayland the only way to see other applications'
// clicks and keys, and so the Linux form of the Accessibility permission there. Readable event
// devices mean the account is in the `input` group (or the system gave it access otherwise).

#include <filesystem>

namespace vx::InputDeviceAccess {

// Whether at least one `event*` device in `folder` can be opened for reading.
bool anyReadable(const std::filesystem::path& folder = "/dev/input");

// What the permission row says when they cannot be read.
inline constexpr const char* deniedReason =
    "Wayland shows other applications' clicks and keys to no one; Vexmara reads them from the input "
    "devices, which needs your account in the input group (then log in again).";

}  // namespace vx::InputDeviceAccess
