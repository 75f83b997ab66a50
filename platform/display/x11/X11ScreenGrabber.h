#pragma once
// Screen grabbing on an X11 display server: MIT-SHM reads of the root window or of one window's
// Composite pixmap, DAMAGE to tell changed pictures from idle ones, filtered areas composited from
// the other top-level windows' pixmaps, and the XFixes pointer image.

#include <memory>
#include <optional>
#include <string>

#include "platform/display/ScreenGrabber.h"

namespace vx {

class Clock;

// Each opened grabber has a connection of its own to `displayName` (":1"), or to $DISPLAY when
// absent. Frames are stamped on `clock`, which must be the host clock in a recording.
std::unique_ptr<ScreenGrabber> makeX11ScreenGrabber(std::optional<std::string> displayName = std::nullopt);
std::unique_ptr<ScreenGrabber> makeX11ScreenGrabber(std::optional<std::string> displayName,
                                                    const Clock& clock);

}  // namespace vx
