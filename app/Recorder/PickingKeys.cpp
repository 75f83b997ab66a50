#include "app/Recorder/PickingKeys.h"

#include <array>
#include <utility>

namespace vx::PickingKeys {

namespace {

// X keycode → key code.
constexpr std::array<std::pair<std::uint32_t, int>, 9> kXKeycodes = {{
    {36, kReturn},         // Return
    {104, kKeypadEnter},   // KP_Enter
    {9, kEscape},          // Escape
    {10, 18},              // 1
    {11, 19},              // 2
    {12, 20},              // 3
    {13, 21},              // 4
    {14, 23},              // 5
    {15, 22},              // 6
}};

// Digit key code → index into the aspect locks.
constexpr std::array<std::pair<int, int>, 6> kDigitKeys = {{{18, 0}, {19, 1}, {20, 2}, {21, 3}, {23, 4}, {22, 5}}};

}  // namespace

std::optional<int> keyCode(std::uint32_t xKeycode) {
  for (const auto& [x, code] : kXKeycodes) {
    if (x == xKeycode) return code;
  }
  return std::nullopt;
}

std::optional<AspectLock> digitLock(int code) {
  constexpr auto& locks = EnumTable<AspectLock>::cases;
  for (const auto& [key, index] : kDigitKeys) {
    if (key == code && static_cast<std::size_t>(index) < locks.size()) return locks[static_cast<std::size_t>(index)].value;
  }
  return std::nullopt;
}

Outcome outcome(std::optional<PickMode> mode, std::optional<int> code, bool commandHeld) {
  if (!mode || !code) return {};
  if (*code == kReturn || *code == kKeypadEnter) return {Outcome::Action::start};
  if (*code == kEscape) return {Outcome::Action::cancel};
  if (*mode == PickMode::area && !commandHeld) {
    if (const auto lock = digitLock(*code)) return {Outcome::Action::chooseLock, *lock};
  }
  return {};
}

}  // namespace vx::PickingKeys
