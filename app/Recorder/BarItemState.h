#pragma once
// What one control of the recorder bar shows: an icon over a short caption, its look, its tooltip
// and what it reads to accessibility.

#include <optional>
#include <string>

namespace vx {

// The colours a bar item may be tinted with (Theme's tokens of the same names).
enum class BarTint { recording, warning };

struct BarItemState {
  std::string icon;
  std::string title;
  bool isActive = false;
  bool isDimmed = false;
  std::optional<BarTint> tint;
  std::optional<std::string> help;
  std::optional<bool> accessibilityState;

  // The help; none where it would only repeat the title the item shows.
  std::string tooltip() const {
    if (!help || *help == title) return {};
    return *help;
  }
  // "On", "Off", or empty for plain buttons.
  std::string accessibilityValue() const {
    return accessibilityState ? (*accessibilityState ? "On" : "Off") : std::string();
  }

  bool operator==(const BarItemState&) const = default;
};

}  // namespace vx
