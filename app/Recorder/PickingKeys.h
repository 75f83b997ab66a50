#pragma once
// The keys of a picking: Return and keypad Enter start, Escape ends it, and during an area picking
// the main-row digits 1 to 6 choose the aspect lock. Keys are named by the key codes the pickers
// are written in (Return 36, keypad Enter 76, Escape 53, digits 18–23), which the X server's
// keycodes are turned into by an explicit table: raw X keycodes collide with them (X's 22 is
// BackSpace, while 22 here is the digit 6). Keys are physical, so Shift or a keyboard layout does
// not change which digit is meant.

#include <cstdint>
#include <optional>

#include "app/Recorder/PickingState.h"
#include "core/Util/AspectLock.h"

namespace vx::PickingKeys {

inline constexpr int kReturn = 36;
inline constexpr int kKeypadEnter = 76;
inline constexpr int kEscape = 53;

// The key code of an X keycode (the evdev keymap every X server here uses); none for every other key.
std::optional<int> keyCode(std::uint32_t xKeycode);
// The aspect lock a digit key chooses: 18, 19, 20, 21, 23, 22 are the digits 1 to 6, in the order
// of the locks. None for any other key.
std::optional<AspectLock> digitLock(int keyCode);

struct Outcome {
  enum class Action { passOn, start, cancel, chooseLock };
  Action action = Action::passOn;
  // With chooseLock.
  AspectLock lock = AspectLock::free;

  bool operator==(const Outcome&) const = default;
};

// What a key press does while `mode` is picked (none: not picking). `commandHeld` is Ctrl, the
// desktop's Command key: Ctrl with a digit passes on.
Outcome outcome(std::optional<PickMode> mode, std::optional<int> keyCode, bool commandHeld);

}  // namespace vx::PickingKeys
