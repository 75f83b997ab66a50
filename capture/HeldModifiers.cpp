#include "capture/HeldModifiers.h"

#include "capture/KeyNames.h"

namespace vx {

bool HeldModifiers::update(const KeyEvent& event) {
  if (!KeyNames::isModifierKey(event.keysym)) return false;
  if (event.isPress) {
    held_[event.keycode] = event.keysymName;
  } else {
    held_.erase(event.keycode);
  }
  return true;
}

std::vector<std::string_view> HeldModifiers::keysymNames() const {
  std::vector<std::string_view> names;
  names.reserve(held_.size());
  for (const auto& [keycode, name] : held_) names.push_back(name);
  return names;
}

}  // namespace vx
