#pragma once
// Which key presses of the X server are a hot key of ours.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

namespace vx {

struct HotKeyPress {
  xcb_keycode_t keycode = 0;
  std::uint16_t state = 0;
};

// A key press the server made; a press another client sent (send_event set) is none.
std::optional<HotKeyPress> hotKeyPressOf(const xcb_generic_event_t& event);

// Whether `press` is Ctrl+Shift with `keycode`, whatever the state of the lock keys: Caps Lock and
// the modifier `numLockMask` holds Num Lock on are left out, any other modifier makes it another
// combination.
bool matchesCtrlShift(const HotKeyPress& press, xcb_keycode_t keycode, std::uint16_t numLockMask);

}  // namespace vx
