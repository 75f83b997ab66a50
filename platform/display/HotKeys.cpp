#include "platform/display/HotKeys.h"

namespace vx {

std::string shortcutLabel(HotKey key) {
  return key == HotKey::one ? "Ctrl+Shift+1" : "Ctrl+Shift+2";
}

std::string HotKeyError::message() const {
  switch (kind_) {
    case Kind::heldByAnotherApplication:
      return "The shortcut " + shortcutLabel(key_) + " is in use by another application, so it does nothing here.";
    case Kind::keyMissing:
      return "The shortcut " + shortcutLabel(key_) + " is not available: the keyboard has no such key.";
    case Kind::onlyWhileInFront:
      return "This desktop gives the shortcut " + shortcutLabel(key_) +
             " to Vexmara only while one of its windows is in front; the bar's buttons always work.";
    case Kind::notGivenByDesktop:
      return "The desktop did not give Vexmara the shortcut " + shortcutLabel(key_) +
             ", so it does nothing here; the bar's buttons always work.";
  }
  return {};
}

}  // namespace vx
