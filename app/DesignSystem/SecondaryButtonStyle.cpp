#include "app/DesignSystem/SecondaryButtonStyle.h"

namespace vx {

QColor SecondaryButtonStyle::fill(const ButtonState& state) const {
  if (!state.enabled) return Theme::opacity(Theme::surface, 0.5);
  if (state.pressed) return Theme::surfaceActive;
  if (state.hovering) return Theme::surfaceHover;
  return Theme::surfaceRaised;
}

ButtonLook SecondaryButtonStyle::look(const ButtonState& state) const {
  ButtonLook look;
  look.fill = fill(state);
  look.text = state.enabled ? Theme::text : Theme::textDisabled;
  // The border follows the pointer alone, on a disabled button too.
  look.border = state.hovering ? Theme::strokeStrong : Theme::stroke;
  look.shadow = Qt::transparent;
  return look;
}

ButtonMetrics SecondaryButtonStyle::metrics() const {
  return {Theme::Typography::control(), kPadding, kHeight, kRadius, isWide};
}

}  // namespace vx
