#include "core/Project/CameraGrading.h"

#include <array>
#include <cmath>
#include <numbers>

namespace vx::CameraGrading {

namespace {

constexpr double kNoStrength = 0.001;
constexpr double kNoEffect = 0.001;
constexpr std::array<double, 3> kLumaWeights{0.2126, 0.7152, 0.0722};
constexpr std::array<double, 3> kShadowTeal{-0.04, 0.02, 0.06};
constexpr std::array<double, 3> kHighlightOrange{0.06, 0.02, -0.05};
constexpr double kToneShadowLuma = 0.2;
constexpr double kToneHighlightLuma = 0.8;
constexpr double kVignetteInner = 0.35;
constexpr double kVignetteOuter = 0.95;
constexpr double kVignetteDepth = 0.6;

using RGB = std::array<double, 3>;

double unit(double v) { return v > 0 ? (v > 1 ? 1 : v) : 0; }

double smoothStep(double edge0, double edge1, double x) {
  const double t = unit((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

double toLinear(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

double toEncoded(double linear) {
  return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

RGB graded(RGB c, UnitPoint2 position, const CameraGrade& g, const CubeLUT* table) {
  const double gain = std::exp2(g.exposure);
  const RGB balance{1 + 0.5 * g.temperature + 0.12 * g.tint, 1 - 0.22 * g.tint,
                    1 - 0.5 * g.temperature + 0.12 * g.tint};
  for (std::size_t i = 0; i < 3; ++i) {
    const double linear = toLinear(unit(c[i])) * gain * balance[i];
    const double encoded = toEncoded(unit(linear));
    const double contrasted = (encoded - 0.5) * g.contrast + 0.5;
    c[i] = contrasted + g.lift * (1 - contrasted);
  }

  const double luma = kLumaWeights[0] * c[0] + kLumaWeights[1] * c[1] + kLumaWeights[2] * c[2];
  for (double& v : c) v = luma + g.saturation * (v - luma);

  if (g.splitTone > kNoEffect) {
    const double toward = smoothStep(kToneShadowLuma, kToneHighlightLuma, luma);
    for (std::size_t i = 0; i < 3; ++i)
      c[i] += g.splitTone * (kShadowTeal[i] + toward * (kHighlightOrange[i] - kShadowTeal[i]));
  }

  if (g.vignette > kNoEffect) {
    // Scaled so that a corner of the picture is at distance 1.
    const double distance = std::hypot(position.x - 0.5, position.y - 0.5) * std::numbers::sqrt2;
    const double falloff = smoothStep(kVignetteInner, kVignetteOuter, distance);
    for (double& v : c) v *= 1 - kVignetteDepth * g.vignette * falloff;
  }

  if (table) {
    const CubeLUT::Color looked = table->apply(
        {static_cast<float>(unit(c[0])), static_cast<float>(unit(c[1])), static_cast<float>(unit(c[2]))});
    c = {looked.r, looked.g, looked.b};
  }
  for (double& v : c) v = unit(v);
  return c;
}

}  // namespace

std::optional<Pass> pass(CameraLook look, double lookStrength, bool tableLoaded) {
  if (look == CameraLook::natural) return std::nullopt;
  if (look == CameraLook::lut && !tableLoaded) return std::nullopt;
  return Pass{vx::grade(look), lookStrength, look == CameraLook::lut};
}

Pixel grade(Pixel pixel, UnitPoint2 position, const CameraGrade& grade, double strength,
            const CubeLUT* table) {
  if (!(strength > kNoStrength)) return pixel;
  const double s = unit(strength);
  const RGB original{pixel.r, pixel.g, pixel.b};
  const RGB full = graded(original, position, grade, table);
  RGB out;
  for (std::size_t i = 0; i < 3; ++i) out[i] = original[i] + s * (full[i] - original[i]);
  return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}

}  // namespace vx::CameraGrading
