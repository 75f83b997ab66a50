#pragma once
// Draws one FrameState on the GPU: region effects on the screen picture (the redactions among
// them), the composite, the camera, the pointer and the text layers, into a canvas-sized texture
// or into the encoder's planes.
// It belongs to the thread that made it; every GL call is made there. The texture, pool,
// read-back and colour-table operations move pictures between the CPU and the GPU.

#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Util/Size2.h"
#include "platform/gpu/GPUContext.h"
#include "platform/gpu/GPUFence.h"
#include "platform/gpu/GPUTexture.h"
#include "platform/media/PixelBuffer.h"
#include "render/Compose/FrameState.h"
#include "render/GPU/BandCache.h"
#include "render/GPU/FramePictures.h"
#include "render/GPU/KernelSet.h"
#include "render/GPU/MatteBuffer.h"
#include "render/GPU/PixelBufferPool.h"
#include "render/GPU/RegionPixels.h"
#include "render/GPU/RenderError.h"
#include "render/Layers/LayerRasterizer.h"

namespace vx {

struct CubeLUT;
struct DemoProject;
struct ProjectPackage;

namespace PreviewRenderPolicy {
// The preview's render thread does not wait for the GPU after a frame: its read-back thread waits
// for the frame's fence. The main thread never draws (see render()).
inline constexpr bool waitsForGPU = false;
}  // namespace PreviewRenderPolicy

class GLRenderer {
 public:
  // Anything the caller must keep alive until the GPU is done with a frame.
  using KeepAlive = std::vector<std::shared_ptr<const void>>;
  // Puts the screen picture's texels in `texels` into its texture, on the drawing thread; false
  // where it cannot.
  using ScreenUpload = KernelSet::ScreenReading;

  // A context of its own on the calling thread and the compiled kernels.
  // `display` as for GPUContext::create().
  static std::expected<std::unique_ptr<GLRenderer>, RenderError> make(
      const KernelSet::SourceLookup& sources = {}, gpu::GPUContext::Display display = gpu::GPUContext::Display::common);
  // A second renderer beside `with`, on the calling thread: its context shares textures and fences
  // with `with`'s (one share group, GPUContext::createShared), its kernels are compiled there from
  // the same sources, and it makes `with`'s choices (planes). So frames can be drawn on two
  // threads at once from the same uploads into the same slots. `with` may be in use meanwhile.
  static std::expected<std::unique_ptr<GLRenderer>, RenderError> makeSharing(const GLRenderer& with);
  GLRenderer(const GLRenderer&) = delete;
  GLRenderer& operator=(const GLRenderer&) = delete;
  ~GLRenderer();

  gpu::GPUContext& device() { return *context_; }

  // Whether screen pictures should come as the decoder's planes. Reading planes saves the CPU's
  // conversion and most of the upload, but the composite then fetches texels one by one where a
  // texture unit would filter: dear on a software rasteriser (llvmpipe: a 720p composite about
  // three times as long as from BGRA, measured), cheap on a GPU. Decided from the driver when the
  // renderer is made; a caller may choose otherwise.
  bool prefersPlanes() const { return prefersPlanes_; }
  void setPrefersPlanes(bool prefers) { prefersPlanes_ = prefers; }
  LayerRasterizer& layerRasterizer() { return rasterizer_; }

  // Draws the frame from `pictures` into `into` (canvas-sized BGRA8); fails with textureCreation
  // without a screen picture. A redaction that cannot be drawn fails the whole frame with
  // `redactionFailed`; other region effects that cannot run are left out. The screen picture as
  // planes is converted where the composite reads it (and once into a BGRA picture first for the
  // passes that need one: the region effects).
  // `waitForCompletion` false returns without waiting for the GPU where the GPU runs apart from
  // the CPU. A software rasteriser (llvmpipe) runs each compute pass to its end on its own threads
  // inside the dispatch call, and uploads and read-backs are copies made in the call, so there the
  // caller is held for the whole frame either way: work that must not wait for a frame draws on
  // a thread of its own, with uploads and read-backs on threads of their own beside it (contexts
  // made with GPUContext::createShared), as the export and the preview do.
  // With the screen's pixels in memory, on a software rasteriser the region effects are drawn from
  // them on the CPU (RegionPixels) over a copy of the whole picture, which goes in with them, and
  // the picture's interior is drawn from that copy (or from the pixels, without effects) on the
  // CPU too (InteriorPlanes). A screen uploaded on demand is never put in where the CPU drew the
  // effects: a covered frame's picture is then uploaded once rather than twice.
  std::expected<void, RenderError> render(const FrameState& state, const DemoProject& project,
                                          const FramePictures& pictures, const gpu::GPUTexture& into,
                                          bool waitForCompletion, KeepAlive keepAlive = {});

  // The frame drawn as the encoder's planes into `planes` (the canvas's size). The composite writes
  // the planes itself where the renderer prefers it and its programs can be made; `picture` (BGRA,
  // the canvas's size) then holds the composite only where the camera, the pointer and the layers
  // draw over it, and only there is it turned into planes. Otherwise the whole frame is drawn into
  // `picture` and turned into planes by a pass of its own. An empty `picture` (no texture) has the
  // renderer draw into one of its own instead, made the first time a pass on the GPU draws there:
  // most frames of an export on a software rasteriser have none, and llvmpipe clears every texture
  // it makes.
  // With the screen's pixels in memory, on a software rasteriser the picture's interior is drawn
  // from them on the CPU, for a small part of what the rasteriser takes for the same pixels
  // (InteriorPlanes), and so are the region effects (RegionPixels). A screen uploaded on demand
  // gets the texels each pass on the GPU may read, unless they were put in before.
  std::expected<void, RenderError> renderPlanes(const FrameState& state, const DemoProject& project,
                                                const FramePictures& pictures, const OutputPlanes& planes,
                                                const gpu::GPUTexture& picture, bool waitForCompletion,
                                                KeepAlive keepAlive = {});
  // Whether renderPlanes() has the composite write the encoder's planes itself rather than a BGRA
  // picture that a pass of its own turns into planes: one pass and one full picture fewer. On a
  // software rasteriser (llvmpipe, measured side by side) that is a fifth faster where the
  // composite samples a BGRA picture, but a tenth slower where it fetches the decoder's planes
  // texel by texel, four pixels a thread; so by default it does, but for such frames there. A
  // caller may decide for every frame.
  void setCompositesPlanes(bool composites) { compositesPlanes_ = composites; }

  // The frames drawn from now on share their programs' compiles with other renderers drawing the
  // same frame (KernelSet::shareCompiles, ProgramClaims); none: they compile their own. Ending a
  // share lets the others stop waiting for the programs this one took.
  void shareCompiles(ProgramClaims* claims, ProgramClaims::Role role) {
    kernels_.shareCompiles(claims, role);
  }

  // Programs run for the first time by this renderer so far (KernelSet::programsFirstRun), their
  // names since the first `count`, and whether one has run.
  std::uint64_t programsFirstRun() const { return kernels_.programsFirstRun(); }
  std::vector<std::string> programsFirstRunSince(std::uint64_t count) const {
    return kernels_.programsFirstRunSince(count);
  }
  bool hasRun(const std::string& program) const { return kernels_.hasRun(program); }

  // Frames committed whose keep-alive lists are still held.
  std::size_t framesInFlight() const { return inFlight_.size(); }

  // --- Textures, pools and read-back ---

  // Sides raised to at least 1.
  std::expected<gpu::GPUTexture, RenderError> makeTexture(int width, int height,
                                                          gpu::PixelFormat format = gpu::PixelFormat::bgra8);
  // A BGRA picture uploaded as a texture (no colour conversion).
  std::expected<gpu::GPUTexture, RenderError> texture(const PixelBuffer& picture);
  // The matte in its own one-channel format; nothing for a format without one.
  std::optional<gpu::GPUTexture> maskTexture(const MatteBuffer& matte);

  std::expected<void, RenderError> makePixelBufferPool(Size2 size);
  std::expected<std::shared_ptr<PixelBuffer>, RenderError> dequeuePixelBuffer();
  // The texture's pixels into `buffer` (min of both sizes); waits for the GPU.
  std::expected<void, RenderError> copy(const gpu::GPUTexture& texture, PixelBuffer& buffer);
  // Bytes, 4 per pixel, rows top to bottom, blue first; an error when the GPU cannot give them.
  std::expected<std::vector<std::uint8_t>, RenderError> readPixels(const gpu::GPUTexture& texture);
  // The texture as a BGRA picture.
  std::expected<PixelBuffer, RenderError> image(const gpu::GPUTexture& texture);

  // The camera look's colour table; nothing unless the look is `lut` with a table that loads.
  // Cached by file path, size and modification time, so a table replaced under the same name is
  // read again.
  const gpu::GPUTexture* cameraLUT(const DemoProject& project, const ProjectPackage& package);
  std::expected<gpu::GPUTexture, RenderError> lutTexture(const CubeLUT& table);

 private:
  GLRenderer(std::unique_ptr<gpu::GPUContext> context, KernelSet kernels, KernelSet::SourceLookup sources);

  // The frame's start: the context made current, finished frames let go, `into` checked (none:
  // the renderer's own picture), the layers' pictures placed and uploaded (their textures in the
  // layers' order).
  std::expected<std::vector<const gpu::GPUTexture*>, RenderError> beginFrame(
      const FrameState& state, const DemoProject& project, const gpu::GPUTexture* into,
      std::vector<LayerRasterizer::Layer>& layers);
  // The picture renderPlanes() draws into when given none, `width` × `height`, made on first use.
  std::expected<const gpu::GPUTexture*, RenderError> ownPicture(int width, int height);
  // The passes over the composite: the camera, the pointer, the layers.
  void drawOverlays(const FrameState& state, const DemoProject& project, const FramePictures& pictures,
                    const std::vector<LayerRasterizer::Layer>& layers,
                    const std::vector<const gpu::GPUTexture*>& layerTextures, const gpu::GPUTexture& into);
  // The pixels those passes may change, one area a pass (none empty).
  std::vector<PixelArea> overlayAreas(const FrameState& state, const DemoProject& project,
                                      const FramePictures& pictures,
                                      const std::vector<LayerRasterizer::Layer>& layers, int width,
                                      int height) const;
  // Waits for the frame, or keeps what it needs alive until it is done.
  std::expected<void, RenderError> endFrame(bool waitForCompletion, KeepAlive keepAlive);

  // The planes as a BGRA picture of their size, in a texture kept for it.
  std::expected<const gpu::GPUTexture*, RenderError> convertedPlanes(const ScreenPlanes& planes);
  // The screen picture after the region effects: `screen` itself, or a scratch texture. Planes
  // (`screen` then unused) are converted straight into the effects' working picture.
  // `screenPixels` as FramePictures'. `shownPixels`, when given, is set to the whole picture in
  // memory where the CPU drew the effects (else to nothing); `screen` is then returned as it is,
  // without them: uploadRegionPixels() makes the texture with them.
  // `readsScreen`, when given, is called before a pass reads `screen` (FramePictures::uploadScreen).
  std::expected<const gpu::GPUTexture*, RenderError> applyRegionEffects(
      const FrameState& state, const gpu::GPUTexture& screen, const ScreenPlanes* planes = nullptr,
      const PixelBuffer* screenPixels = nullptr, const PixelBuffer** shownPixels = nullptr,
      const ScreenUpload& readsScreen = {});
  // The effects drawn on the CPU from `screenPixels` into a picture of their own; nothing where the
  // CPU does not draw one of them, the picture in memory is not the texture's, or a step fails.
  // `whole`: the picture in memory is made whole (regionPixels_), not only where the effects read,
  // and nothing is uploaded (`screen` is returned).
  std::optional<const gpu::GPUTexture*> regionEffectsOnCPU(const std::vector<RegionEffect>& effects,
                                                           const gpu::GPUTexture& screen,
                                                           const PixelBuffer& screenPixels, bool whole);
  // The whole picture the CPU drew the effects into, uploaded; nothing where that fails.
  const gpu::GPUTexture* uploadRegionPixels();
  std::expected<const gpu::GPUTexture*, RenderError> scratchTexture(int slot, int width, int height);
  const gpu::GPUTexture& placeholder();
  const gpu::GPUTexture* placeholderLUT();
  std::expected<const gpu::GPUTexture*, RenderError> layerTexture(const LayerRasterizer::Picture& picture);
  void retireFinishedFrames();

  struct LUTEntry {
    std::filesystem::path path;
    std::uintmax_t size = 0;
    std::int64_t modified = 0;
    gpu::GPUTexture texture;
  };
  struct InFlight {
    gpu::GPUFence fence;
    KeepAlive keepAlive;
  };

  std::unique_ptr<gpu::GPUContext> context_;
  KernelSet kernels_;
  // Where the kernels came from, for a renderer made to share with this one.
  KernelSet::SourceLookup sources_;
  LayerRasterizer rasterizer_;
  std::optional<gpu::GPUTexture> placeholder_;
  std::optional<gpu::GPUTexture> lutPlaceholder_;
  std::optional<LUTEntry> lutCache_;
  // The region effects' working picture and their intermediate.
  std::optional<gpu::GPUTexture> regionScratch_[2];
  std::optional<gpu::GPUTexture> ownPicture_;
  // The region effects' picture in memory on the CPU's route (up to date only where they read,
  // unless made whole), and the texture it goes into, its texels in their bytes' order.
  PixelBuffer regionPixels_;
  std::optional<gpu::GPUTexture> regionUpload_;
  RegionPixels::Scratch regionPixelsScratch_;
  std::optional<gpu::GPUTexture> converted_;
  std::unique_ptr<PixelBufferPool> pool_;
  Size2 poolSize_;
  std::unordered_map<std::string, gpu::GPUTexture> layerTextures_;
  // The composite's background, shadow and frame, kept while the layout and background stay.
  BandCache bandCache_;
  std::deque<InFlight> inFlight_;
  bool prefersPlanes_ = false;
  bool softwareRasteriser_ = false;
  std::optional<bool> compositesPlanes_;
};

}  // namespace vx
