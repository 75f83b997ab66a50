#include "render/GPU/BackgroundShaderConfig.h"

#include <cmath>
#include <numbers>

#include "core/Util/Overloaded.h"

namespace vx {

namespace {

// Modes of the composite kernel's background.
constexpr std::int32_t kSolid = 0, kLinear = 1, kRadial = 2, kMesh = 3, kAurora = 4, kNone = 5, kImage = 6;

// The first two colours of a gradient: the first again when there is one, black when there are none.
std::array<Float4, 4> gradientColors(const std::vector<RGBAColor>& colors) {
  const RGBAColor c0 = colors.empty() ? RGBAColor::black() : colors[0];
  const RGBAColor c1 = colors.size() > 1 ? colors[1] : c0;
  return {float4(c0), float4(c1), float4(c1), float4(c1)};
}

// The list padded with copies of its last colour (black for none) to at least `count`.
std::vector<RGBAColor> padded(std::vector<RGBAColor> colors, std::size_t count) {
  const RGBAColor last = colors.empty() ? RGBAColor::black() : colors.back();
  while (colors.size() < count) colors.push_back(last);
  return colors;
}

}  // namespace

Float4 float4(const RGBAColor& color) {
  return {static_cast<float>(color.r), static_cast<float>(color.g), static_cast<float>(color.b), static_cast<float>(color.a)};
}

BackgroundShaderConfig shaderConfig(const BackgroundStyle& style) {
  return std::visit(
      Overloaded{
          [](const BackgroundStyle::Solid& s) {
            const Float4 c = float4(s.color);
            return BackgroundShaderConfig{kSolid, {c, c, c, c}, {}};
          },
          [](const BackgroundStyle::LinearGradient& s) {
            const double theta = s.angle * std::numbers::pi / 180.0;
            return BackgroundShaderConfig{
                kLinear, gradientColors(s.colors),
                {static_cast<float>(1.4142 * std::cos(theta)), static_cast<float>(1.4142 * std::sin(theta))}};
          },
          [](const BackgroundStyle::RadialGradient& s) {
            return BackgroundShaderConfig{kRadial, gradientColors(s.colors),
                                          {static_cast<float>(s.center.x), static_cast<float>(s.center.y)}};
          },
          [](const BackgroundStyle::Mesh& s) {
            const auto c = padded(s.colors, 4);
            return BackgroundShaderConfig{kMesh, {float4(c[0]), float4(c[1]), float4(c[2]), float4(c[3])}, {}};
          },
          [](const BackgroundStyle::Aurora& s) {
            const auto c = padded(s.colors, 3);
            return BackgroundShaderConfig{
                kAurora, {float4(c[0]), float4(c[1]), float4(c[2]), float4(c[2])}, {static_cast<float>(s.speed), 0}};
          },
          [](const BackgroundStyle::Image& s) {
            const Float4 c{0.08f, 0.08f, 0.09f, 1};
            return BackgroundShaderConfig{kImage, {c, c, c, c}, {static_cast<float>(s.blur), 0}};
          },
          [](const BackgroundStyle::None&) { return BackgroundShaderConfig{kNone, {}, {}}; },
      },
      style.value);
}

}  // namespace vx
