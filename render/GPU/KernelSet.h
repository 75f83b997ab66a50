#pragma once
// The five compute kernels of the shader program, compiled for one GPU context, and the calls that
// run each over an output picture: the composite over all of it, every other pass over the area
// given (PassBounds gives the pixels each may change). The composite runs a program made for the
// paths its frame takes, compiled the first time they are seen.

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/gpu/GPUProgram.h"
#include "render/GPU/CompositeVariant.h"
#include "render/GPU/PassBounds.h"
#include "render/GPU/RenderError.h"
#include "render/GPU/ShaderTypes.h"

namespace vx {

namespace gpu {
class GPUContext;
}

class KernelSet {
 public:
  // Work-group shape every kernel is compiled with.
  static constexpr int kExecutionWidth = 8;
  static constexpr int kMaxThreads = 64;

  // The GLSL of a kernel file ("composite.comp"); the default is the embedded program.
  using SourceLookup = std::function<std::string(std::string_view kernelFile)>;

  static std::expected<KernelSet, RenderError> compile(gpu::GPUContext& context, const SourceLookup& sources = {});

  void composite(const CompositeUniforms& u, const gpu::GPUTexture& screen, const gpu::GPUTexture& background,
                 const gpu::GPUTexture& dest) const;
  void cursor(const CursorUniforms& u, const gpu::GPUTexture& dest, const PixelArea& area) const;
  void camera(const CameraUniforms& u, const gpu::GPUTexture& camera, const gpu::GPUTexture& matte,
              const gpu::GPUTexture& lut, const gpu::GPUTexture& dest, const PixelArea& area) const;
  void blit(const BlitUniforms& u, const gpu::GPUTexture& layer, const gpu::GPUTexture& dest, const PixelArea& area) const;
  // One region pass of a mode other than blur, `input` to `output` (same size) over `area`; the
  // pixels of the area outside the region are copied. `input` may be `output` for every mode but
  // the mask, which reads around its region.
  void region(const RegionUniforms& u, const gpu::GPUTexture& input, const gpu::GPUTexture& output,
              const PixelArea& area) const;
  // The blur in two passes: across into `scratch` (over PassBounds::regionAcross), then down into
  // `output` over `area`. `input` may be `output`.
  void regionBlur(const RegionUniforms& u, const gpu::GPUTexture& input, const gpu::GPUTexture& scratch,
                  const gpu::GPUTexture& output, const PixelArea& area) const;
  // `input` over `area` of `output`.
  void copy(const gpu::GPUTexture& input, const gpu::GPUTexture& output, const PixelArea& area) const;

  // A kernel's compiled program by name ("composite": the general one), for layout checks.
  const gpu::GPUProgram* program(std::string_view kernel) const;

  // Most programs made for frames' paths kept at once.
  static constexpr std::size_t kMaxCompositeVariants = 32;

 private:
  // The program made for `variant`, compiled now if it is new; the general program for none, or
  // when the variant does not compile (it then is not tried again).
  const gpu::GPUProgram& compositeProgram(const std::optional<CompositeVariant>& variant) const;

  void run(const gpu::GPUProgram& program, std::span<const std::byte> record, const PixelArea& area) const;

  gpu::GPUProgram composite_;
  gpu::GPUProgram cursor_;
  gpu::GPUProgram camera_;
  gpu::GPUProgram blit_;
  gpu::GPUProgram region_;
  // Where the programs made for frames' paths are compiled; none for kernels from other sources.
  gpu::GPUContext* context_ = nullptr;
  mutable std::map<CompositeVariant, gpu::GPUProgram> compositeVariants_;
};

template <class Record>
std::span<const std::byte> recordBytes(const Record& record) {
  return std::as_bytes(std::span(&record, 1));
}

}  // namespace vx
