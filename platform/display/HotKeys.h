#pragma once
// System-wide shortcuts: Ctrl+Shift with the 1 or 2 of the main keyboard block, whichever window
// has the focus, taken from the X server on the root window. A press runs its action on the next
// turn of the main queue; the action is looked up then, so unregistering in between drops it.
// register and unregisterAll are called on the main thread.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dispatch/MainQueue.h"
#include "platform/display/DesktopError.h"

namespace vx {

// The main-block digit pressed with Ctrl+Shift; the keypad digits are other keys.
enum class HotKey { one, two };

// "Ctrl+Shift+1": the shortcut as the desktop writes it.
std::string shortcutLabel(HotKey key);

struct HotKeyBinding {
  HotKey key = HotKey::one;
  std::function<void()> action;
};

// A shortcut the desktop did not give us.
class HotKeyError {
 public:
  enum class Kind {
    // Another application holds the combination.
    heldByAnotherApplication,
    // The keyboard has no such key.
    keyMissing,
    // A Wayland desktop without the portal's global shortcuts: the key reaches us only while one of
    // our (XWayland) windows is in front.
    onlyWhileInFront,
    // The desktop's GlobalShortcuts portal did not give it (the person declined, or the desktop
    // keeps the combination).
    notGivenByDesktop,
  };

  HotKeyError(Kind kind, HotKey key) : kind_(kind), key_(key) {}
  Kind kind() const { return kind_; }
  HotKey key() const { return key_; }
  std::string message() const;

  bool operator==(const HotKeyError&) const = default;

 private:
  Kind kind_;
  HotKey key_;
};

namespace HotKeyRefusals {

// What a person is told of the shortcuts refused at once: one sentence for each reason, naming
// together the shortcuts it keeps back, so that the same explanation is not read twice.
std::string notice(std::span<const HotKeyError> refused);

}  // namespace HotKeyRefusals

class HotKeys {
 public:
  // Connects (`displayName` absent: $DISPLAY) and starts reading key presses on a thread of its own.
  static std::expected<std::unique_ptr<HotKeys>, DesktopError> open(
      const std::optional<std::string>& displayName, MainQueue& mainQueue);

  virtual ~HotKeys() = default;

  // Replaces whatever was registered with these bindings. The shortcuts that could not be taken
  // come back, one each; the others are registered all the same.
  virtual std::expected<std::vector<HotKeyError>, DesktopError> registerBindings(
      std::vector<HotKeyBinding> bindings) = 0;
  // Gives every shortcut back; presses already queued do nothing.
  virtual void unregisterAll() = 0;
  // The shortcuts held now.
  virtual std::vector<HotKey> registered() const = 0;
};

}  // namespace vx
