#include "capture/KeyNames.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <optional>
#include <string_view>

namespace vx::KeyNames {

namespace {

struct NamedKey {
  std::uint32_t keysym;
  std::string_view name;
};

constexpr std::array<NamedKey, 10> kNamedKeys = {{
    {0xff0d, "\u21A9"},  // Return
    {0xff09, "\u21E5"},  // Tab
    {0x0020, "Space"},   // space
    {0xff08, "\u232B"},  // BackSpace
    {0xff1b, "esc"},     // Escape
    {0xffff, "\u2326"},  // Delete (forward)
    {0xff51, "\u2190"},  // Left
    {0xff53, "\u2192"},  // Right
    {0xff54, "\u2193"},  // Down
    {0xff52, "\u2191"},  // Up
}};

constexpr std::string_view kUnknown = "?";
// Keysyms of Unicode characters carry the code point above this base.
constexpr std::uint32_t kUnicodeKeysymBase = 0x01000000;

// The character a keysym types: Latin-1 keysyms are their own code points, Unicode keysyms carry
// theirs. The older national keysym blocks are not mapped.
std::optional<UChar32> character(std::uint32_t keysym) {
  if ((keysym >= 0x21 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) {
    return static_cast<UChar32>(keysym);
  }
  if (keysym >= kUnicodeKeysymBase + 0x100 && keysym <= kUnicodeKeysymBase + 0x10ffff) {
    return static_cast<UChar32>(keysym - kUnicodeKeysymBase);
  }
  return std::nullopt;
}

}  // namespace

std::string keyName(std::uint32_t keysym) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.keysym == keysym) return std::string(key.name);
  }
  const std::optional<UChar32> c = character(keysym);
  // Control characters, surrogates and the like name no key a person would recognise.
  if (!c || !u_isprint(*c) || u_isspace(*c)) return std::string(kUnknown);
  // Full case mapping in the root locale, whatever the user's: "ß" gives "SS", "i" never "İ".
  std::string name;
  icu::UnicodeString(*c).toUpper(icu::Locale::getRoot()).toUTF8String(name);
  return name;
}

bool isModifierKey(std::uint32_t keysym) {
  constexpr std::uint32_t kShiftL = 0xffe1, kHyperR = 0xffee;          // Shift_L … Hyper_R, locks
  constexpr std::uint32_t kISOLock = 0xfe01, kISOLevel5Lock = 0xfe13;  // ISO level and group keys
  constexpr std::uint32_t kModeSwitch = 0xff7e, kNumLock = 0xff7f;
  return (keysym >= kShiftL && keysym <= kHyperR) || (keysym >= kISOLock && keysym <= kISOLevel5Lock) ||
         keysym == kModeSwitch || keysym == kNumLock;
}

}  // namespace vx::KeyNames
