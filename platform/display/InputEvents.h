#pragma once
// Raw pointer-button and key events of the whole desktop, whichever window they go to.

#include <cstdint>
#include <functional>
#include <string>

namespace vx {

struct ButtonEvent {
  // Numbered as the X server's pointer mapping numbers them, so a left-handed mapping is already
  // applied: 1 left, 2 middle, 3 right, 4 to 7 the wheel, 8 and up extra buttons.
  std::uint32_t button = 0;
  bool isPress = false;

  static constexpr std::uint32_t left = 1;
  static constexpr std::uint32_t middle = 2;
  static constexpr std::uint32_t right = 3;
  bool isWheel() const { return button >= 4 && button <= 7; }

  bool operator==(const ButtonEvent&) const = default;
};

struct KeyEvent {
  // The X keycode (8 to 255); it depends on the keyboard and is no portable key number.
  std::uint32_t keycode = 0;
  // The key's keysym in the first group at the first level, whatever modifiers are held: "a" for the
  // A key also with Shift; 0 (NoSymbol) when the key has none.
  std::uint32_t keysym = 0;
  // Its X name: "a", "Return", "Shift_L", "Alt_L", "ISO_Level3_Shift", "Mode_switch"; empty for
  // NoSymbol. AltGr keeps its own name, so it is never taken for Alt.
  std::string keysymName{};
  bool isPress = false;

  bool operator==(const KeyEvent&) const = default;
};

// Called on a thread of the desktop backend, one event at a time in the order the server sent them.
// A handler left empty is not called.
struct InputHandlers {
  std::function<void(const ButtonEvent&)> onButton{};
  std::function<void(const KeyEvent&)> onKey{};
};

}  // namespace vx
