#include "render/GPU/ShaderSources.h"

#include <fmt/format.h>

namespace vx::ShaderSources {

std::string program(std::string_view kernelFile, int localSizeX, int localSizeY, std::string_view defines) {
  return fmt::format("#version 430 core\n#define LOCAL_X {}\n#define LOCAL_Y {}\n{}{}\n{}\n#line 1 1\n{}", localSizeX,
                     localSizeY, defines, text("common.glsl"), text("planesOutput.glsl"), text(kernelFile));
}

}  // namespace vx::ShaderSources
