#include "app/DesignSystem/GhostButtonStyle.h"

namespace vx {

QColor GhostButtonStyle::fill(const ButtonState& state) const {
  return state.hovering && state.enabled ? Theme::surfaceHover : QColor(Qt::transparent);
}

QColor GhostButtonStyle::textColor(const ButtonState& state) const {
  if (!state.enabled) return Theme::textDisabled;
  if (state.hovering || state.pressed) return Theme::text;
  return Theme::textSecondary;
}

ButtonLook GhostButtonStyle::look(const ButtonState& state) const {
  ButtonLook look;
  look.fill = fill(state);
  look.text = textColor(state);
  look.border = Qt::transparent;
  look.shadow = Qt::transparent;
  return look;
}

ButtonMetrics GhostButtonStyle::metrics() const {
  return {Theme::Typography::control(), kPadding, kHeight, kRadius, false};
}

}  // namespace vx
