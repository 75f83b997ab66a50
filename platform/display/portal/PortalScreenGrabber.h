#pragma once
// Grabbing the screen on a Wayland desktop: the portal's ScreenCast session and its PipeWire
// stream behind the same ScreenGrabber interface as the X11 grabber, so that its frames take the
// same road (grab stream, clock, segments, health counting). The portal's own dialog chooses the
// monitor, whatever display the target names, and an area is a crop of the monitor's stream; a
// chosen window is settled in the dialog by choose() (windows where the portal offers them, else a
// monitor), whose session the next open() takes. The pointer metadata goes to a PortalPointer.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/ScreenGrabber.h"
#include "platform/display/portal/PortalPointer.h"

namespace vx {

class Clock;

struct PortalGrabOptions {
  // The session bus; absent: the environment's.
  std::optional<std::string> busAddress{};
  // The restore token of the last session, and where a new one goes (the settings).
  std::function<std::optional<std::string>()> loadRestoreToken{};
  std::function<void(const std::string&)> saveRestoreToken{};
  // How long opening waits for the first picture once the portal has started the stream; without
  // one by then the grabs are blank until it comes.
  std::chrono::milliseconds firstPictureTimeout = std::chrono::seconds(2);
  // How long choosing a window waits for the window's first picture, its stream linked anew each
  // second while none comes: only the picture tells the window's size (GNOME names the monitor's),
  // so without one by then the choice fails.
  std::chrono::milliseconds windowPictureTimeout = std::chrono::seconds(10);
  // How long the pointer may stay away from the first pictures before the stream is opened again
  // with the pointer drawn into them.
  std::chrono::milliseconds cursorMetadataTimeout = std::chrono::seconds(1);
  // How long a recording's stream may go on without giving a single picture it can use (none at
  // all, or only buffers the producer marks corrupted or leaves empty) before the recording stops
  // with that error rather than record nothing; measured on the clock the grabber is given.
  std::chrono::milliseconds noPictureTimeout = std::chrono::seconds(4);
};

std::unique_ptr<ScreenGrabber> makePortalScreenGrabber(PortalGrabOptions options, const Clock& clock,
                                                       std::shared_ptr<PortalPointer> pointer);

}  // namespace vx
