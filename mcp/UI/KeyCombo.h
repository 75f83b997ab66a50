#pragma once
// One key press with modifiers, and the reading of shortcut texts such as "cmd+shift+4".
//
// Key codes and flags are the values the agent protocol has always used (the virtual key codes of
// the ANSI layout and the event-flag masks of the original platform); the backend maps them onto
// the desktop's own key symbols and modifier state.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

struct KeyCombo {
  static constexpr std::uint64_t shift = 0x20000;
  static constexpr std::uint64_t control = 0x40000;
  static constexpr std::uint64_t option = 0x80000;
  static constexpr std::uint64_t command = 0x100000;

  std::uint16_t keyCode = 0;
  std::uint64_t flags = 0;  // modifiers held while pressing

  // Modifiers joined by "+" and ending in one key, case and surrounding white space ignored;
  // "cmd++" names the "=" key. Nothing for a text with an unknown name or an empty part.
  static std::optional<KeyCombo> parse(std::string_view text);

  // The 12 modifier names and the 76 key names, each built once on first use.
  static const std::map<std::string, std::uint64_t, std::less<>>& modifiers();
  static const std::map<std::string, std::uint16_t, std::less<>>& keys();

  bool operator==(const KeyCombo&) const = default;
};

}  // namespace vx
