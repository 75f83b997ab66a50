#pragma once
// One pointer or keyboard action that the backend performs on the desktop.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "mcp/UI/KeyCombo.h"
#include "mcp/UI/UIMouseButton.h"
#include "mcp/UI/UIPoint.h"

namespace vx {

struct UIAction {
  // Glide to `point` in `glide` seconds, then click `count` times.
  struct Click {
    UIPoint point;
    UIMouseButton button = UIMouseButton::left;
    std::int64_t count = 1;
    double glide = 0;
    bool operator==(const Click&) const = default;
  };
  // Glide to `point` (when given), then scroll by pixels; negative values scroll up and left.
  struct Scroll {
    std::optional<UIPoint> point;
    double down = 0;
    double right = 0;
    double glide = 0;
    bool operator==(const Scroll&) const = default;
  };
  // The combinations pressed one after another.
  struct Keys {
    std::vector<KeyCombo> combos;
    bool operator==(const Keys&) const = default;
  };
  // Typed character by character.
  struct Type {
    std::string text;
    bool operator==(const Type&) const = default;
  };

  // The alternatives' order is the cases' order.
  std::variant<Click, Scroll, Keys, Type> value;

  static UIAction click(UIPoint point, UIMouseButton button, std::int64_t count, double glide) {
    return {Click{point, button, count, glide}};
  }
  static UIAction scroll(std::optional<UIPoint> point, double down, double right, double glide) {
    return {Scroll{point, down, right, glide}};
  }
  static UIAction keys(std::vector<KeyCombo> combos) { return {Keys{std::move(combos)}}; }
  static UIAction type(std::string text) { return {Type{std::move(text)}}; }

  bool operator==(const UIAction&) const = default;
};

}  // namespace vx
