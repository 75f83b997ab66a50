#pragma once
// How a background style reaches the composite kernel: its mode, four colours and one parameter.

#include <array>
#include <cstdint>

#include "core/Project/BackgroundStyle.h"
#include "render/GPU/ShaderTypes.h"

namespace vx {

struct BackgroundShaderConfig {
  std::int32_t mode = 0;
  std::array<Float4, 4> colors{};
  Float2 param;
  bool operator==(const BackgroundShaderConfig&) const = default;
};

BackgroundShaderConfig shaderConfig(const BackgroundStyle& style);

Float4 float4(const RGBAColor& color);

}  // namespace vx
