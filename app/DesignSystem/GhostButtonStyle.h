#pragma once
// The borderless button of minor actions, such as those beside a panel's heading.

#include "app/DesignSystem/ButtonLook.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

struct GhostButtonStyle {
  static constexpr double kPadding = 8;
  static constexpr double kHeight = 24;
  static constexpr double kRadius = 5;

  QColor fill(const ButtonState& state) const;
  QColor textColor(const ButtonState& state) const;
  ButtonLook look(const ButtonState& state) const;
  ButtonMetrics metrics() const;
  static constexpr bool animatesPress = false;
};

}  // namespace vx
