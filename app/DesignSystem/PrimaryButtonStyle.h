#pragma once
// The filled, tinted button of a screen's or panel's main action.

#include "app/DesignSystem/ButtonLook.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

struct PrimaryButtonStyle {
  QColor tint = Theme::accent;  // or Theme::recording for the button that starts a recording
  bool isWide = false;
  double height = 28;

  static constexpr double kPadding = 16;
  static constexpr double kRadius = 6;
  static constexpr double kPressedScale = 0.985;

  QColor fill(const ButtonState& state) const;
  ButtonLook look(const ButtonState& state) const;
  ButtonMetrics metrics() const;
  // Only the primary style animates its press.
  static constexpr bool animatesPress = true;
};

}  // namespace vx
