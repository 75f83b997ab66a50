#pragma once
// The GLSL sources of the shader program, embedded into the binary at build time from the files in
// render/GPU/shaders and compiled at run time.

#include <string>
#include <string_view>

namespace vx::ShaderSources {

// The text of one source file by its name ("composite.comp"); empty when there is none.
std::string_view text(std::string_view name);

// A kernel's complete program: version, work-group size, `defines` (preprocessor lines), the shared
// functions (with the planes' output for a program that defines OUTPUT_PLANES), then the kernel.
std::string program(std::string_view kernelFile, int localSizeX, int localSizeY,
                    std::string_view defines = {});

}  // namespace vx::ShaderSources
