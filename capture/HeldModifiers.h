#pragma once
// The modifier keys held down, followed from raw key presses and releases (raw events carry no
// modifier state of their own). One input thread uses it.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/InputEvents.h"

namespace vx {

class HeldModifiers {
 public:
  // Follows a press or release; true when the key is a modifier key (and so types nothing itself).
  bool update(const KeyEvent& event);
  // The keysym names of the modifier keys held, whichever they are (AltGr included); the caller
  // decides which of them make a shortcut.
  std::vector<std::string_view> keysymNames() const;

 private:
  // By keycode, so that the left and right keys of a pair are released one by one.
  std::map<std::uint32_t, std::string> held_;
};

}  // namespace vx
