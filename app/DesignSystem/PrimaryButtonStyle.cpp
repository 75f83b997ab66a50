#include "app/DesignSystem/PrimaryButtonStyle.h"

namespace vx {

QColor PrimaryButtonStyle::fill(const ButtonState& state) const {
  if (!state.enabled) return Theme::surfaceRaised;
  if (state.pressed) return Theme::opacity(tint, 0.82);
  if (state.hovering) return Theme::opacity(tint, 0.92);
  return tint;
}

ButtonLook PrimaryButtonStyle::look(const ButtonState& state) const {
  ButtonLook look;
  look.fill = fill(state);
  look.text = state.enabled ? QColor(Qt::white) : Theme::opacity(Qt::white, 0.45);
  look.border = Qt::transparent;
  look.highlightBorder = true;
  look.shadow = state.enabled ? Theme::opacity(tint, state.hovering ? 0.34 : 0.22) : QColor(Qt::transparent);
  look.shadowBlur = state.hovering ? 10 : 6;
  look.scale = state.pressed ? kPressedScale : 1;
  return look;
}

ButtonMetrics PrimaryButtonStyle::metrics() const {
  return {Theme::Typography::headline(), kPadding, height, kRadius, isWide};
}

}  // namespace vx
