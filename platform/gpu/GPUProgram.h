#pragma once
// One compute kernel compiled at run time from GLSL source, and the calls that run it: textures
// bound as sampled inputs or as images, the kernel's record as a std140 uniform block at binding 0.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/gpu/GPUError.h"
#include "platform/gpu/GPUTexture.h"

namespace vx::gpu {

class GPUContext;

enum class ImageAccess { read, write, readWrite };

class GPUProgram {
 public:
  // Compiles and links one compute shader; a failure carries the compiler's log as its detail.
  static std::expected<GPUProgram, GPUError> compile(GPUContext& context, std::string_view source);

  GPUProgram() = default;
  GPUProgram(GPUProgram&& other) noexcept;
  GPUProgram& operator=(GPUProgram&& other) noexcept;
  ~GPUProgram();

  bool isValid() const { return name_ != 0; }
  unsigned name() const { return name_; }
  // The work-group size the source declares.
  int localSizeX() const { return localX_; }
  int localSizeY() const { return localY_; }

  // Makes the program current and its record the contents of uniform block 0.
  void use(std::span<const std::byte> record) const;
  // A plain integer uniform at a location of the source's own (a pass selector).
  void setInt(int location, int value) const;
  // A vec4 uniform at a location of the source's own.
  void setVec4(int location, const std::array<float, 4>& value) const;
  // A texture read through the linear, clamp-to-edge sampler. A program never made binds nothing.
  void bindSampled(int unit, const GPUTexture& texture) const;
  // A texture read or written texel by texel (BGRA8 as rgba8, one channel as r8/r16f/r32f); a
  // program never made binds nothing.
  void bindImage(int unit, const GPUTexture& texture, ImageAccess access) const;
  // Runs groupsX × groupsY work groups and orders the writes before later reads.
  void dispatch(int groupsX, int groupsY) const;

  // Reads an active uniform's byte offset within its block, -1 when the name is unknown (layout
  // checks).
  int uniformOffset(const std::string& name) const;

 private:
  GPUProgram(std::shared_ptr<ContextCore> core, unsigned name, int localX, int localY);
  void release();

  std::shared_ptr<ContextCore> core_;
  unsigned name_ = 0;
  int localX_ = 1;
  int localY_ = 1;
};

}  // namespace vx::gpu
