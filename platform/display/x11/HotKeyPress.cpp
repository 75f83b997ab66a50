#include "platform/display/x11/HotKeyPress.h"

namespace vx {

std::optional<HotKeyPress> hotKeyPressOf(const xcb_generic_event_t& event) {
  // The high bit of the type marks an event sent by a client, which anyone can forge.
  if (event.response_type != XCB_KEY_PRESS) return std::nullopt;
  const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
  return HotKeyPress{.keycode = key.detail, .state = key.state};
}

bool matchesCtrlShift(const HotKeyPress& press, xcb_keycode_t keycode, std::uint16_t numLockMask) {
  constexpr std::uint16_t modifiers = 0xff;  // above are the pointer buttons
  const auto held = static_cast<std::uint16_t>(press.state & modifiers & ~(XCB_MOD_MASK_LOCK | numLockMask));
  return press.keycode == keycode && held == (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
}

}  // namespace vx
