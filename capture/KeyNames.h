#pragma once
// The names recorded for keys, from the X keysym of the key's first level: the named keys by an
// explicit table, every other key by its character, upper-cased.

#include <cstdint>
#include <string>

namespace vx::KeyNames {

// "↩", "⇥", "Space", "⌫", "esc", "⌦" and the arrows for their keys; the upper-cased character of a
// key that types one ("A", "1", "É"); "?" for a key without a character (function keys, keypad).
std::string keyName(std::uint32_t keysym);

// Shift, Control, Alt, Meta, Super, Hyper, the locks, and the level and group keys (AltGr among
// them): keys that change what other keys do and record nothing when pressed on their own.
bool isModifierKey(std::uint32_t keysym);

}  // namespace vx::KeyNames
