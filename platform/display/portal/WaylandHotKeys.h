#pragma once
// The shortcuts on a Wayland desktop whose portal has no GlobalShortcuts interface: XWayland's grabs
// still take them, but only while one of our windows is in front, so every registration reports
// that once for each shortcut, for the recorder's one notice.

#include <memory>

#include "platform/display/HotKeys.h"

namespace vx {

std::unique_ptr<HotKeys> hotKeysOnlyWhileInFront(std::unique_ptr<HotKeys> xwayland);

}  // namespace vx
