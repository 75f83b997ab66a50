#include "render/GPU/RegionEffect.h"

namespace vx {

std::optional<RegionEffect::Mode> RegionEffect::modeFromRaw(std::int32_t rawValue) {
  if (rawValue < 0 || rawValue > 3) return std::nullopt;
  return static_cast<Mode>(rawValue);
}

RegionUniforms RegionEffect::uniforms(int width, int height) const {
  RegionUniforms u;
  u.color = color;
  u.texSize = {static_cast<float>(width), static_cast<float>(height)};
  u.origin = {static_cast<float>(rect.x), static_cast<float>(rect.y)};
  u.size = {static_cast<float>(rect.width), static_cast<float>(rect.height)};
  u.radius = static_cast<float>(radius);
  u.mode = static_cast<std::int32_t>(mode);
  return u;
}

}  // namespace vx
