#pragma once
// The five compute kernels of the shader program, compiled for one GPU context, and the calls that
// run each over an output picture: the composite over all of it, every other pass over the area
// given (PassBounds gives the pixels each may change). The composite and the region passes run
// programs made for the paths they take, compiled the first time those are seen.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/gpu/GPUProgram.h"
#include "platform/media/PlanarPicture.h"
#include "render/GPU/BandCache.h"
#include "render/GPU/CompositeVariant.h"
#include "render/GPU/InteriorPlanes.h"
#include "render/GPU/KeptInterior.h"
#include "render/GPU/LayerPixels.h"
#include "render/GPU/PassBounds.h"
#include "render/GPU/PlanesInMemory.h"
#include "render/GPU/ProgramClaims.h"
#include "render/GPU/RenderError.h"
#include "render/GPU/ShaderTypes.h"
#include "render/GPU/SurroundPlanes.h"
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

// The encoder's planes of a frame as textures: Y' at the frame's size, Cb and Cr at the format's
// chroma size; bytes (r8) for 4:2:0 8-bit, 10-bit codes (r16) for 4:2:2. With `memory`, the parts
// the CPU draws go there rather than into the textures, and every pass that writes the textures
// notes its area there, to be read back over them.
struct OutputPlanes {
  PlanarPicture::Format format;
  const gpu::GPUTexture& luma;
  const gpu::GPUTexture& cb;
  const gpu::GPUTexture& cr;
  PlanesInMemory* memory = nullptr;
};

// The pointer's passes and the layers over a frame whose interior the CPU may draw: drawn with it,
// which `drawn` then tells; their own passes are left to draw them outside `within` alone.
struct PointerOverInterior {
  std::span<const CursorUniforms> passes;
  std::span<const LayerPixels::Layer> layers;
  bool drawn = false;
  PixelArea within;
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
  // and copies them in while they stay the same. `screenPixels`, when given, holds what `screen`
  // holds: the interior is then drawn from it on the CPU where InteriorPlanes can, and uploaded
  // (on a software rasteriser the program costs several times what the CPU's rows do).
  void composite(const CompositeUniforms& u, const gpu::GPUTexture& screen, const gpu::GPUTexture& background,
                 const gpu::GPUTexture& dest, BandCache* bands = nullptr,
                 const PixelBuffer* screenPixels = nullptr) const;
  // The same with the screen picture read from its planes, converted as the composite samples
  // them. False, with nothing drawn, where no program of the frame's paths can be made for planes
  // (the general program reads BGRA only): the caller then converts the planes first.
  bool composite(const CompositeUniforms& u, const ScreenPlanes& screen, const gpu::GPUTexture& background,
                 const gpu::GPUTexture& dest, BandCache* bands = nullptr) const;
  // The composite over `within` of `dest` only (the rest of `dest` left as it is).
  void composite(const CompositeUniforms& u, const gpu::GPUTexture& screen, const gpu::GPUTexture& background,
                 const gpu::GPUTexture& dest, const PixelArea& within, BandCache* bands = nullptr,
                 const PixelBuffer* screenPixels = nullptr) const;
  bool composite(const CompositeUniforms& u, const ScreenPlanes& screen, const gpu::GPUTexture& background,
                 const gpu::GPUTexture& dest, const PixelArea& within, BandCache* bands = nullptr) const;
  // The composite written as the encoder's planes, the same pixels as the BGRA picture it would
  // draw turned into planes. False, with nothing drawn, where no program for it can be made.
  // `bands` as for the picture (it holds the surround as a BGRA picture whatever the output).
  // `screenPixels`, when given, holds what `screen` holds but for the texels within `changed`
  // (the region effects' areas): the interior is then drawn from it on the CPU where InteriorPlanes
  // can, and uploaded into the planes, and the pixels that read a changed texel drawn again by
  // the program. `pointer`, when given, is drawn over an interior the CPU draws where it can be.
  // `withChanges`, when given, turns `changed` round: `screenPixels` holds those texels and
  // `screen` does not; the programs that read one sample the texture `withChanges` makes (none:
  // they read `screen`).
  // `readsScreen`, when given, is called before each pass on the GPU that reads `screen`, with
  // the texels it may read (PassBounds::recordingTexels), which the caller puts in.
  using ChangedTexture = std::function<const gpu::GPUTexture*()>;
  using ScreenReading = std::function<bool(const PixelArea& texels)>;
  bool composite(const CompositeUniforms& u, const gpu::GPUTexture& screen, const gpu::GPUTexture& background,
                 const OutputPlanes& dest, BandCache* bands = nullptr,
                 const PixelBuffer* screenPixels = nullptr, std::span<const PixelArea> changed = {},
                 PointerOverInterior* pointer = nullptr, const ChangedTexture& withChanges = {},
                 const ScreenReading& readsScreen = {}) const;
  bool composite(const CompositeUniforms& u, const ScreenPlanes& screen, const gpu::GPUTexture& background,
                 const OutputPlanes& dest, BandCache* bands = nullptr) const;
  // `picture` (BGRA, the planes' size) turned into the planes over `area`, which is widened to
  // whole chroma blocks; false when the pass cannot be made.
  bool toPlanes(const gpu::GPUTexture& picture, const OutputPlanes& dest, const PixelArea& area) const;
  // Binds the planes to the image units every kernel that writes them declares.
  static void bindOutputPlanes(const gpu::GPUProgram& program, const OutputPlanes& planes);
  // The CPU's planes of `blocks` into `dest`: into its memory where it has some, else uploaded
  // into its textures.
  static bool storeCPUPlanes(const OutputPlanes& dest, const PixelArea& blocks,
                             const InteriorPlanes::Planes& planes);
  // The CPU's planes of `blocks` drawn by `draw` (given where to write them) straight into
  // `dest`'s memory where it has some, else into `own` and uploaded into its textures; false where
  // `draw` is.
  using DrawPlanes = std::function<bool(const InteriorPlanes::Window& into)>;
  static bool drawCPUPlanes(const OutputPlanes& dest, const PixelArea& blocks, InteriorPlanes::Planes& own,
                            const DrawPlanes& draw);
  // Where the picture to planes pass ends its area (it converts no pixel past it).
  static void setPlanesAreaEnd(const gpu::GPUProgram& program, const PixelArea& area);
  // The pixels of one chroma sample of the format: 2 × 2 for 4:2:0, 2 × 1 for 4:2:2.
  static PixelArea blockOf(PlanarPicture::Format format);
  // `area` widened to whole blocks of `block` size, within the picture.
  static PixelArea toBlocks(const PixelArea& area, const PixelArea& block, int width, int height);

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
  // `input` over `area` of `output` (a `bgra8Sampled` input turned into the usual order).
  void copy(const gpu::GPUTexture& input, const gpu::GPUTexture& output, const PixelArea& area) const;

  // A kernel's compiled program by name ("composite": the general one), for layout checks.
  const gpu::GPUProgram* program(std::string_view kernel) const;
  // Whether the composite's program for `variant` has been made: a frame makes only those its
  // passes run.
  bool hasMade(const CompositeVariant& variant) const;

  // While `claims` is given, every dispatch asks it first (ProgramClaims): as a helper the set
  // leaves the dispatches of the programs another renderer compiles, as the one that draws it
  // waits for a helper compiling one. None: every dispatch runs.
  void shareCompiles(ProgramClaims* claims, ProgramClaims::Role role) const;
  // A program's name, the same in every set from the same sources: its kernel file and the
  // definitions in front of it.
  std::string programKey(const gpu::GPUProgram& program) const;
  // Programs run for the first time on this set so far: a software rasteriser compiles each on its
  // first run (from its shader cache when another context compiled it before), so a frame that
  // raised the count took longer than the same frame drawn again.
  std::uint64_t programsFirstRun() const { return firstRuns_.size(); }
  // The names (programKey) of those run for the first time after the first `count` of them.
  std::vector<std::string> programsFirstRunSince(std::uint64_t count) const;
  // Whether the program named `key` has run on this set (and is still held).
  bool hasRun(const std::string& key) const { return ranKeys_.contains(key); }

  // Most programs made for particular paths kept from one pass to the next (a composite may add a
  // few while it draws).
  static constexpr std::size_t kMaxSpecialisedPrograms = 32;

 private:
  // The kernel file's program compiled with `defines` in front, compiled now if it is new;
  // `general` when the set makes no such programs or this one does not compile (it then is not
  // tried again). While the set helps another renderer with a frame's compiles, a program it
  // leaves to the others is not compiled: left_.
  const gpu::GPUProgram& specialised(const gpu::GPUProgram& general, std::string_view kernelFile,
                                     const std::string& defines) const;
  const gpu::GPUProgram& compositeProgram(const std::optional<CompositeVariant>& variant) const;
  // Forgets the programs made for paths once there are kMaxSpecialisedPrograms of them. Called
  // before a composite, never during one: its passes hold up to five programs at once.
  void keepSpecialisedWithinCap() const;
  const gpu::GPUProgram& regionProgram(int pass, std::int32_t mode) const;
  void selectPass(const gpu::GPUProgram& program, int pass) const;
  // One region pass: `input` and `across` read, `output` written over `area`.
  void runRegion(int pass, const RegionUniforms& u, const gpu::GPUTexture& input, const gpu::GPUTexture& output,
                 const gpu::GPUTexture& across, const PixelArea& area) const;

  // Whether this dispatch of `program` runs (shareCompiles()); after it ran, dispatched() tells
  // the claims.
  bool claimsDispatch(const gpu::GPUProgram& program) const;
  void dispatched(const gpu::GPUProgram& program) const;
  // A helper's dispatches run one work group each: the program is compiled for it all the same,
  // and the picture is nobody's.
  bool helps() const { return claims_ && claimsRole_ == ProgramClaims::Role::helps; }
  // A thread for each `block` of pixels (1 × 1 unless a kernel writes planes) of `area`.
  void run(const gpu::GPUProgram& program, std::span<const std::byte> record, const PixelArea& area,
           const PixelArea& block = {0, 0, 1, 1}) const;
  // The same for a composite program, its background colours set as well.
  void runCompositeArea(const gpu::GPUProgram& program, const CompositeUniforms& u, const PixelArea& area,
                        const PixelArea& block = {0, 0, 1, 1}) const;
  // A composite program over up to kMaxParts rectangles in one dispatch.
  static constexpr std::size_t kMaxParts = 8;
  void runComposite(const gpu::GPUProgram& program, const CompositeUniforms& u,
                    std::span<const PixelArea> parts) const;
  // The composite's passes over `within` of `dest`: the recording alone over the picture's
  // interior, the whole kernel where the recording meets its edges, frame and border, and the
  // surround it never reaches drawn without it (or copied from `bands`); a small `within` (the
  // pixels under the pointer) by the whole kernel alone. `bindScreen` binds the screen picture for
  // the program about to run; `screenPixels` as for composite().
  template <class Bind>
  void compositePasses(const CompositeUniforms& u, const std::optional<CompositeVariant>& variant,
                       const gpu::GPUTexture& background, const gpu::GPUTexture& dest,
                       const PixelArea& within, BandCache* bands, const Bind& bindScreen,
                       const PixelBuffer* screenPixels = nullptr) const;
  // The interior's parts drawn on the CPU from `screenPixels` as BGRA and uploaded into `dest`;
  // false where InteriorPlanes cannot draw them (the program then draws the whole interior, over
  // any part uploaded).
  bool interiorPictureOnCPU(const CompositeUniforms& u, const CompositeVariant& inside,
                            const PassBounds::PictureInterior& interior, const PixelBuffer& screenPixels,
                            const gpu::GPUTexture& dest) const;
  // The parts of `dest` within `within` and outside `reach` (PassBounds::recordingReach), where
  // the recording never shows.
  // `onCPU`: the CPU draws it where SurroundPlanes can (a software rasteriser).
  void compositeSurround(const CompositeUniforms& u, const CompositeVariant& variant, const PixelArea& reach,
                         const gpu::GPUTexture& background, const gpu::GPUTexture& dest,
                         const PixelArea& within, BandCache* bands, bool onCPU = false) const;
  // The same three passes written as planes, every rectangle on the chroma block grid (`block`)
  // so that each thread draws whole blocks, the surround copied from `bands` where it keeps it;
  // `bind(program, readsRecording, areas)` binds the inputs (the recording only for a program
  // that reads it) and the planes for a pass over `areas` (on the block grid). `readsChanged`, when given, is
  // called before the first pass that reads a texel of `changed`, which `screenPixels` then holds (see
  // composite()).
  template <class Bind>
  void compositePlanesPasses(const CompositeUniforms& u, const CompositeVariant& variant, int width,
                             int height, const PixelArea& block, const gpu::GPUTexture& background,
                             BandCache* bands, const Bind& bind, const OutputPlanes& dest,
                             const PixelBuffer* screenPixels, std::span<const PixelArea> changed,
                             PointerOverInterior* pointer, const std::function<void()>& readsChanged) const;
  // The interior's parts drawn on the CPU from `screenPixels` and uploaded into `dest`; false,
  // before anything is uploaded, where InteriorPlanes cannot draw them; `over`'s passes and layers
  // drawn over them, each within its own area.
  bool interiorOnCPU(const CompositeUniforms& u, const CompositeVariant& inside,
                     const PassBounds::PictureInterior& interior, const PixelBuffer& screenPixels,
                     const OutputPlanes& dest, const PointerOverInterior* over) const;
  // One part of the interior drawn into `planes`: whole, or on a kept frame only where it meets
  // `redrawnAreas` (on the block grid), the rest of `planes` left as the kept frame drew it.
  bool drawInteriorPart(const CompositeUniforms& u, const CompositeVariant& inside,
                        const PixelBuffer& screenPixels, const PixelArea& part,
                        const std::vector<PixelArea>* redrawnAreas, const InteriorPlanes::RowOverlay& over,
                        InteriorPlanes::Planes& planes) const;
  // The surround's parts (the mesh background's, which no frame keeps) drawn on the CPU and
  // uploaded into `dest`; false where SurroundPlanes cannot draw them.
  bool surroundOnCPU(const CompositeUniforms& u, const CompositeVariant& variant,
                     std::span<const PixelArea> surround, const OutputPlanes& dest) const;
  // The band `band` between an interior the CPU drew and the recording's `reach` (the picture's
  // rounded edge, its border and shadow) drawn on the CPU from `screenPixels` and uploaded into
  // `dest`; false where it cannot be (another frame or background, the loupe). The pointer and
  // layers the interior drew go over it too, and `pointer->within` then grows to `reach`.
  bool edgeOnCPU(const CompositeUniforms& u, const CompositeVariant& variant, std::span<const PixelArea> band,
                 const PixelArea& reach, const PixelBuffer& screenPixels, const OutputPlanes& dest,
                 PointerOverInterior* pointer) const;
  // The programs the passes for `variant` need made or found; false when one cannot be.
  bool hasPrograms(const CompositeVariant& variant, const CompositeUniforms& u, int width, int height) const;
  template <class BindScreen>
  bool compositeToPlanes(const CompositeUniforms& u, std::optional<CompositeVariant> variant,
                         const gpu::GPUTexture& background, const OutputPlanes& dest, BandCache* bands,
                         const BindScreen& bindScreen, const PixelBuffer* screenPixels = nullptr,
                         std::span<const PixelArea> changed = {}, PointerOverInterior* pointer = nullptr,
                         const std::function<void()>& readsChanged = {}) const;

  gpu::GPUProgram composite_;
  gpu::GPUProgram cursor_;
  gpu::GPUProgram camera_;
  gpu::GPUProgram blit_;
  gpu::GPUProgram region_;
  // Compiled on first use; invalid when it does not compile.
  mutable std::optional<gpu::GPUProgram> planes_;
  // The picture to planes pass, 4:2:0 and 4:2:2; compiled on first use, invalid when it does not compile.
  mutable std::optional<gpu::GPUProgram> toPlanes_[2];
  // Where the programs made for frames' paths are compiled; none for kernels from other sources.
  gpu::GPUContext* context_ = nullptr;
  // The context of the set, whatever its sources.
  gpu::GPUContext* device_ = nullptr;
  // By kernel file and definitions.
  mutable std::map<std::string, gpu::GPUProgram, std::less<>> specialised_;
  // The interior drawn on the CPU, kept from one frame to the next.
  mutable InteriorPlanes::Planes interiorPlanes_;
  // The same (and the surround) as the BGRA picture's part, before it is uploaded.
  mutable std::vector<std::uint8_t> interiorPicture_;
  // The last frame's interior while the camera holds still, drawn again where it changed.
  mutable KeptInterior keptInterior_;
  // The band around the interior drawn on the CPU, kept likewise.
  mutable InteriorPlanes::Planes edgePlanes_;
  // The edge's rows and the interior's working rows, kept likewise.
  mutable std::optional<SurroundPlanes::Edge> edge_;
  mutable InteriorPlanes::Scratch interiorScratch_;
  // The surround drawn on the CPU, kept likewise.
  mutable InteriorPlanes::Planes surroundPlanes_;
  // The layers the CPU draws over the interior, as they were read on earlier frames.
  mutable LayerPixels::Kept keptLayers_;
  mutable ProgramClaims* claims_ = nullptr;
  // What specialised() gives a helper for a program it leaves: never made, never dispatched.
  gpu::GPUProgram left_;
  mutable ProgramClaims::Role claimsRole_ = ProgramClaims::Role::draws;
  // The programs run so far and their names (those made for paths forgotten with them), and the
  // names in the order each first ran (one made again after the cap runs first again).
  mutable std::unordered_set<const gpu::GPUProgram*> ran_;
  mutable std::unordered_set<std::string> ranKeys_;
  mutable std::vector<std::string> firstRuns_;
};

template <class Record>
std::span<const std::byte> recordBytes(const Record& record) {
  return std::as_bytes(std::span(&record, 1));
}

}  // namespace vx
