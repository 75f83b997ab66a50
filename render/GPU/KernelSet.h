#pragma once
// The five compute kernels of the shader program, compiled for one GPU context, and the calls that
// run each over an output picture: the composite over all of it, every other pass over the area
// given (PassBounds gives the pixels each may change). The composite and the region passes run
// programs made for the paths they take, compiled the first time those are seen.

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/gpu/GPUProgram.h"
#include "render/GPU/BandCache.h"
#include "render/GPU/CompositeVariant.h"
#include "render/GPU/PassBounds.h"
#include "render/GPU/RenderError.h"
#include "render/GPU/ShaderTypes.h"
#include "render/GPU/YCbCrConversion.h"

namespace vx {

namespace gpu {
class GPUContext;
}

// The decoder's planes of a screen picture as textures (Y' full size, Cb and Cr at half size, one
// byte each), with the conversion its tags call for.
struct ScreenPlanes {
  const gpu::GPUTexture& luma;
  const gpu::GPUTexture& cb;
  const gpu::GPUTexture& cr;
  YCbCrConversion::Rows conversion;
};

class KernelSet {
 public:
  // Work-group shape every kernel is compiled with.
  static constexpr int kExecutionWidth = 8;
  static constexpr int kMaxThreads = 64;

  // The GLSL of a kernel file ("composite.comp"); the default is the embedded program.
  using SourceLookup = std::function<std::string(std::string_view kernelFile)>;

  static std::expected<KernelSet, RenderError> compile(gpu::GPUContext& context, const SourceLookup& sources = {});

  // `bands`, when given, keeps the pixels the recording never reaches from one frame to the next
  // and copies them in while they stay the same.
  void composite(const CompositeUniforms& u, const gpu::GPUTexture& screen, const gpu::GPUTexture& background,
                 const gpu::GPUTexture& dest, BandCache* bands = nullptr) const;
  // The same with the screen picture read from its planes, converted as the composite samples
  // them. False, with nothing drawn, where no program of the frame's paths can be made for planes
  // (the general program reads BGRA only): the caller then converts the planes first.
  bool composite(const CompositeUniforms& u, const ScreenPlanes& screen, const gpu::GPUTexture& background,
                 const gpu::GPUTexture& dest, BandCache* bands = nullptr) const;
  // The planes converted into a BGRA picture of their size (`dest`), texel for texel; false when
  // the conversion cannot be made (a set from sources of its own makes none).
  bool convertPlanes(const ScreenPlanes& screen, const gpu::GPUTexture& dest) const;
  // Whether the set makes programs for frames' paths (the planes' composite needs one).
  bool makesVariants() const { return context_ != nullptr; }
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

  // Most programs made for particular paths kept at once.
  static constexpr std::size_t kMaxSpecialisedPrograms = 32;

 private:
  // The kernel file's program compiled with `defines` in front, compiled now if it is new;
  // `general` when the set makes no such programs or this one does not compile (it then is not
  // tried again).
  const gpu::GPUProgram& specialised(const gpu::GPUProgram& general, std::string_view kernelFile,
                                     const std::string& defines) const;
  const gpu::GPUProgram& compositeProgram(const std::optional<CompositeVariant>& variant) const;
  const gpu::GPUProgram& regionProgram(int pass, std::int32_t mode) const;
  void selectPass(const gpu::GPUProgram& program, int pass) const;
  // One region pass: `input` and `across` read, `output` written over `area`.
  void runRegion(int pass, const RegionUniforms& u, const gpu::GPUTexture& input, const gpu::GPUTexture& output,
                 const gpu::GPUTexture& across, const PixelArea& area) const;

  void run(const gpu::GPUProgram& program, std::span<const std::byte> record, const PixelArea& area) const;
  // A composite program over up to kMaxParts rectangles in one dispatch.
  static constexpr std::size_t kMaxParts = 8;
  void runComposite(const gpu::GPUProgram& program, const CompositeUniforms& u,
                    std::span<const PixelArea> parts) const;
  // The composite's passes over `dest`: the recording alone over the picture's interior, the
  // whole kernel where the recording meets its edges, frame and border, and the surround it never
  // reaches drawn without it (or copied from `bands`); `bindScreen` binds the screen picture for
  // the program about to run.
  template <class Bind>
  void compositePasses(const CompositeUniforms& u, const std::optional<CompositeVariant>& variant,
                       const gpu::GPUTexture& background, const gpu::GPUTexture& dest, BandCache* bands,
                       const Bind& bindScreen) const;
  // The parts of `dest` outside `reach` (PassBounds::recordingReach), where the recording never
  // shows.
  void compositeSurround(const CompositeUniforms& u, const CompositeVariant& variant, const PixelArea& reach,
                         const gpu::GPUTexture& background, const gpu::GPUTexture& dest,
                         BandCache* bands) const;

  gpu::GPUProgram composite_;
  gpu::GPUProgram cursor_;
  gpu::GPUProgram camera_;
  gpu::GPUProgram blit_;
  gpu::GPUProgram region_;
  // Compiled on first use; invalid when it does not compile.
  mutable std::optional<gpu::GPUProgram> planes_;
  // Where the programs made for frames' paths are compiled; none for kernels from other sources.
  gpu::GPUContext* context_ = nullptr;
  // By kernel file and definitions.
  mutable std::map<std::string, gpu::GPUProgram, std::less<>> specialised_;
};

template <class Record>
std::span<const std::byte> recordBytes(const Record& record) {
  return std::as_bytes(std::span(&record, 1));
}

}  // namespace vx
