#pragma once
// What can be recorded: every display, then every sizeable, titled window of other applications.

#include <cstdint>
#include <expected>
#include <vector>

#include "capture/CaptureSource.h"
#include "capture/SourceListingError.h"
#include "platform/display/Desktop.h"

namespace vx::SourceListing {

// Windows must be wider and taller than this, strictly, to be offered.
inline constexpr double minimumWindowSide = 120;

// Whether the windows that carry our own-window mark (WindowProtectionMark.h) are offered.
enum class OwnWindows { leftOut, offered };

// The displays in the desktop's order, then its on-screen windows front to back, leaving out those
// without a title, small ones, and (with OwnWindows::leftOut) marked ones. Fails with
// permissionDenied when the screen cannot be read, before anything is listed.
std::expected<std::vector<CaptureSource>, SourceListingError> availableSources(Desktop& desktop,
                                                                               OwnWindows ownWindows);

// The same on the session's X display, leaving out our own windows unless VEXMARA_ALLOW_CAPTURE is
// "1". It blocks on the display server: callers run it off the main thread. A display that cannot
// be reached means no access.
std::expected<std::vector<CaptureSource>, SourceListingError> availableSources();

}  // namespace vx::SourceListing
