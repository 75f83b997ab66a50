#pragma once
// The shortcuts through the desktop portal's GlobalShortcuts interface (version 1 and up), which a
// Wayland desktop gives whichever window has the focus. The shortcuts are bound once, when first
// registered, with Ctrl+Shift+1 and 2 as the triggers we would like; the desktop may ask the person
// and may give other triggers or none. A press (the Activated signal, heard on a thread of its
// own) runs its action on the next turn of the main queue, looked up then, as HotKeys says.

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/MainQueue.h"
#include "platform/display/HotKeys.h"
#include "platform/display/portal/PortalError.h"

namespace vx::PortalHotKeys {

// The shortcuts' ids at the portal, which the desktop shows beside their descriptions.
inline std::string shortcutID(HotKey key) { return key == HotKey::one ? "pause-resume" : "stop"; }

// Opens a GlobalShortcuts session (`busAddress` absent: the session bus). Fails with portalMissing
// where the portal has no GlobalShortcuts interface.
std::expected<std::unique_ptr<HotKeys>, PortalError> open(MainQueue& mainQueue,
                                                          const std::optional<std::string>& busAddress = std::nullopt);

}  // namespace vx::PortalHotKeys
