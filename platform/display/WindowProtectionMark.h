#pragma once
// The mark of a window that Vexmara's recordings leave out: the application puts it on each of its
// own top-level windows, and the capture engine leaves marked windows out of its source list and of
// what it records. X11 has no per-window exclusion, so other programs can still capture them.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/DesktopError.h"

namespace vx::WindowProtectionMark {

// The window property that carries the mark (a CARDINAL of 1).
inline constexpr std::string_view kProperty = "_VEXMARA_PROTECTED";
// With exactly "1" in it, our windows are neither marked nor left out of recordings.
inline constexpr const char* kAllowCaptureVariable = "VEXMARA_ALLOW_CAPTURE";

// Whether protection is on for a value of VEXMARA_ALLOW_CAPTURE (absent: unset).
bool isEnabled(const char* allowCapture);
// The same for this process's environment, read again on every call.
bool isEnabled();

// Marks the top-level window `windowID` on the display `displayName` (absent: $DISPLAY). It asks
// the server once and waits for nothing but the connection.
std::expected<void, DesktopError> mark(std::uint32_t windowID,
                                       const std::optional<std::string>& displayName = std::nullopt);

}  // namespace vx::WindowProtectionMark
