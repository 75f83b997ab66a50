#pragma once
// The raised, bordered button of ordinary actions.

#include "app/DesignSystem/ButtonLook.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

struct SecondaryButtonStyle {
  bool isWide = false;

  static constexpr double kPadding = 12;
  static constexpr double kHeight = 28;
  static constexpr double kRadius = 6;

  QColor fill(const ButtonState& state) const;
  ButtonLook look(const ButtonState& state) const;
  ButtonMetrics metrics() const;
  // A press shows only as the pressed fill, at once.
  static constexpr bool animatesPress = false;
};

}  // namespace vx
