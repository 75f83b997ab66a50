#include "app/DesignSystem/ButtonLook.h"

#include "app/DesignSystem/Theme.h"

namespace vx {

ButtonLook mix(const ButtonLook& from, const ButtonLook& to, double t) {
  ButtonLook out = t < 0.5 ? from : to;
  out.fill = Theme::mix(from.fill, to.fill, t);
  out.text = Theme::mix(from.text, to.text, t);
  out.border = Theme::mix(from.border, to.border, t);
  out.shadow = Theme::mix(from.shadow, to.shadow, t);
  out.shadowBlur = from.shadowBlur + (to.shadowBlur - from.shadowBlur) * t;
  out.scale = from.scale + (to.scale - from.scale) * t;
  return out;
}

}  // namespace vx
