#include "platform/display/HotKeys.h"

#include <algorithm>

namespace vx {

std::string shortcutLabel(HotKey key) {
  return key == HotKey::one ? "Ctrl+Shift+1" : "Ctrl+Shift+2";
}

namespace {

// "Ctrl+Shift+1" or "Ctrl+Shift+1 and Ctrl+Shift+2".
std::string labels(std::span<const HotKey> keys) {
  std::string out;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) out += i + 1 == keys.size() ? " and " : ", ";
    out += shortcutLabel(keys[i]);
  }
  return out;
}

std::string sentence(HotKeyError::Kind kind, std::span<const HotKey> keys) {
  const bool one = keys.size() == 1;
  const std::string named = (one ? "shortcut " : "shortcuts ") + labels(keys);
  switch (kind) {
    case HotKeyError::Kind::heldByAnotherApplication:
      return "The " + named + (one ? " is" : " are") + " in use by another application, so " +
             (one ? "it does" : "they do") + " nothing here.";
    case HotKeyError::Kind::keyMissing:
      return "The " + named + (one ? " is" : " are") + " not available: the keyboard has no such " +
             (one ? "key." : "keys.");
    case HotKeyError::Kind::onlyWhileInFront:
      return "This desktop gives the " + named +
             " to Vexmara only while one of its windows is in front; the bar's buttons always work.";
    case HotKeyError::Kind::notGivenByDesktop:
      return "The desktop did not give Vexmara the " + named + ", so " + (one ? "it does" : "they do") +
             " nothing here; the bar's buttons always work.";
  }
  return {};
}

}  // namespace

std::string HotKeyError::message() const { return sentence(kind_, std::span(&key_, 1)); }

namespace HotKeyRefusals {

std::string notice(std::span<const HotKeyError> refused) {
  using enum HotKeyError::Kind;
  std::string out;
  for (const HotKeyError::Kind kind :
       {heldByAnotherApplication, keyMissing, onlyWhileInFront, notGivenByDesktop}) {
    std::vector<HotKey> keys;
    for (const HotKey key : {HotKey::one, HotKey::two}) {
      const bool isRefused = std::ranges::any_of(
          refused, [&](const HotKeyError& error) { return error.kind() == kind && error.key() == key; });
      if (isRefused) keys.push_back(key);
    }
    if (!keys.empty()) out += (out.empty() ? "" : " ") + sentence(kind, keys);
  }
  return out;
}

}  // namespace HotKeyRefusals

}  // namespace vx
