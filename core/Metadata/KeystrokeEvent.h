#pragma once
// One key press of a recording, scrubbed so that typed text is never kept: a shortcut keeps its
// modifiers and its key, a named key (Return, Tab, the arrows, ...) keeps its name, and any other
// press becomes the placeholder "•".

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Util/JSONCoding.h"
#include "core/Util/UUID.h"

namespace vx {

struct KeystrokeEvent {
  // A key list with its shortcut flag, as recorded or as scrubbed.
  struct KeyPress {
    std::vector<std::string> keys;
    bool isShortcut = false;
    bool operator==(const KeyPress&) const = default;
  };

  static constexpr std::string_view placeholder = "\u2022";

  UUID id;
  double t = 0;
  std::vector<std::string> keys{std::string(placeholder)};
  bool isShortcut = false;
  // Identifier of the frontmost application.
  std::optional<std::string> application;

  KeystrokeEvent() = default;
  // Stores the scrubbed form of `keys` and `isShortcut`.
  KeystrokeEvent(UUID id, double t, std::vector<std::string> keys, bool isShortcut,
                 std::optional<std::string> application = std::nullopt);

  // The one rule that keeps typed text out of the document. A shortcut (flagged, with ⌃, ⌥ or ⌘
  // held, or with ⇧ and a named key) is rebuilt from its held modifiers in the order ⌃ ⌥ ⇧ ⌘ and its
  // last key, so that no stored list passes through as it stands; a named key alone keeps its name;
  // anything else becomes ["•"].
  static KeyPress scrubbed(std::span<const std::string> keys, bool isShortcut);

  // "⌃", "⌥", "⇧", "⌘".
  static const std::set<std::string, std::less<>>& modifiers();
  // "↩", "⇥", "Space", "⌫", "esc", "←", "→", "↓", "↑", "⌦".
  static const std::set<std::string, std::less<>>& namedKeys();

  // The symbol of a held modifier key by its X keysym name ("Control_L" → "⌃", "Super_R" → "⌘");
  // nothing for any other key. AltGr ("ISO_Level3_Shift", "Mode_switch", "ISO_Level5_Shift")
  // selects another character of the key, so a press with it held is typing, never "⌥".
  static std::optional<std::string_view> modifierSymbol(std::string_view keysymName);
  // The raw list of one key press before scrubbing: the symbols of the held modifier keys (by
  // keysym name) in the order ⌃ ⌥ ⇧ ⌘, each once, then the key's name; flagged as a shortcut when
  // any of those modifiers is held.
  static KeyPress rawKeys(std::span<const std::string_view> heldKeysyms, std::string keyName);

  static KeystrokeEvent decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const KeystrokeEvent&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::KeystrokeEvent> {
  std::size_t operator()(const vx::KeystrokeEvent& keystroke) const noexcept;
};
