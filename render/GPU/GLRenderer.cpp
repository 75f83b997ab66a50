#include "render/GPU/GLRenderer.h"

#include <algorithm>

#include "core/Project/DemoProject.h"
#include "render/GPU/PassBounds.h"
#include "render/GPU/TextureSlot.h"
#include "render/GPU/UniformFilling.h"

namespace vx {

namespace {
// The region effects' working picture, and the blur's intermediate (also the mask's).
constexpr int kWorkingScratch = 0;
constexpr int kTemporaryScratch = 1;
}  // namespace

std::expected<std::unique_ptr<GLRenderer>, RenderError> GLRenderer::make(const KernelSet::SourceLookup& sources,
                                                                         gpu::GPUContext::Display display) {
  auto context = gpu::GPUContext::create(display);
  if (!context) return std::unexpected(RenderError::noGPUDevice());
  auto kernels = KernelSet::compile(**context, sources);
  if (!kernels) return std::unexpected(kernels.error());
  return std::unique_ptr<GLRenderer>(new GLRenderer(std::move(*context), std::move(*kernels), sources));
}

std::expected<std::unique_ptr<GLRenderer>, RenderError> GLRenderer::makeSharing(const GLRenderer& with) {
  auto context = gpu::GPUContext::createShared(*with.context_);
  if (!context) return std::unexpected(RenderError::noGPUDevice());
  auto kernels = KernelSet::compile(**context, with.sources_);
  if (!kernels) return std::unexpected(kernels.error());
  std::unique_ptr<GLRenderer> made(new GLRenderer(std::move(*context), std::move(*kernels), with.sources_));
  made->prefersPlanes_ = with.prefersPlanes_;
  made->compositesPlanes_ = with.compositesPlanes_;
  return made;
}

namespace {

// Software rasterisers, which sample texel by texel on the CPU.
bool isSoftwareRenderer(const std::string& name) {
  for (const char* software : {"llvmpipe", "softpipe", "swrast"}) {
    if (name.find(software) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

GLRenderer::GLRenderer(std::unique_ptr<gpu::GPUContext> context, KernelSet kernels,
                       KernelSet::SourceLookup sources)
    : context_(std::move(context)), kernels_(std::move(kernels)), sources_(std::move(sources)) {
  softwareRasteriser_ = isSoftwareRenderer(context_->rendererName());
  prefersPlanes_ = kernels_.makesVariants() && !softwareRasteriser_;
}

GLRenderer::~GLRenderer() {
  // Objects go before the context that made them.
  inFlight_.clear();
  layerTextures_.clear();
  bandCache_ = BandCache();
  for (auto& slot : regionScratch_) slot.reset();
  ownPicture_.reset();
  regionUpload_.reset();
  converted_.reset();
  lutCache_.reset();
  lutPlaceholder_.reset();
  placeholder_.reset();
  kernels_ = KernelSet();
}

void GLRenderer::retireFinishedFrames() {
  while (!inFlight_.empty() && inFlight_.front().fence.isSignalled()) inFlight_.pop_front();
}

const gpu::GPUTexture& GLRenderer::placeholder() {
  if (!placeholder_) {
    auto made = gpu::GPUTexture::make2D(*context_, 1, 1, gpu::PixelFormat::bgra8);
    if (made) {
      const std::uint8_t black[4] = {0, 0, 0, 0xFF};
      (void)made->upload(black);
      placeholder_ = std::move(*made);
    } else {
      placeholder_ = gpu::GPUTexture();
    }
  }
  return *placeholder_;
}

std::expected<const gpu::GPUTexture*, RenderError> GLRenderer::scratchTexture(int slot, int width, int height) {
  auto& held = regionScratch_[slot];
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (held && held->isValid() && held->width() == width && held->height() == height) return &*held;
  auto made = gpu::GPUTexture::make2D(*context_, width, height, gpu::PixelFormat::bgra8);
  if (!made) return std::unexpected(RenderError::textureCreation());
  held = std::move(*made);
  return &*held;
}

std::expected<const gpu::GPUTexture*, RenderError> GLRenderer::ownPicture(int width, int height) {
  if (ownPicture_ && ownPicture_->width() == width && ownPicture_->height() == height) return &*ownPicture_;
  ownPicture_.reset();
  auto made = gpu::GPUTexture::make2D(*context_, width, height, gpu::PixelFormat::bgra8);
  if (!made) return std::unexpected(RenderError::textureCreation());
  ownPicture_ = std::move(*made);
  return &*ownPicture_;
}

std::optional<const gpu::GPUTexture*> GLRenderer::regionEffectsOnCPU(const std::vector<RegionEffect>& effects,
                                                                     const gpu::GPUTexture& screen,
                                                                     const PixelBuffer& screenPixels,
                                                                     bool whole) {
  const int width = screen.width(), height = screen.height();
  if (!screenPixels.isValid() || screenPixels.width != width || screenPixels.height != height)
    return std::nullopt;
  if (!std::ranges::all_of(effects, RegionPixels::draws)) return std::nullopt;
  if (regionPixels_.width != width || regionPixels_.height != height)
    regionPixels_ = PixelBuffer::make(width, height);
  // Every pixel an effect reads comes from the picture before any effect draws, so that an effect
  // reads what the ones before it drew where they overlap, as on the GPU.
  const auto at = [](const PixelBuffer& picture, int x, int y) {
    return static_cast<std::ptrdiff_t>(y) * picture.bytesPerRow + static_cast<std::ptrdiff_t>(x) * 4;
  };
  const auto copyIn = [&](const PixelArea& read) {
    for (int y = read.y; y < read.y + read.height; ++y) {
      std::copy_n(screenPixels.bytes.begin() + at(screenPixels, read.x, y), read.width * 4,
                  regionPixels_.bytes.begin() + at(regionPixels_, read.x, y));
    }
  };
  if (whole) {
    copyIn(PixelArea::whole(width, height));
  } else {
    for (const RegionEffect& effect : effects) copyIn(RegionPixels::reads(effect, width, height));
  }
  std::vector<PixelArea> drawn;
  for (const RegionEffect& effect : effects)
    drawn.push_back(RegionPixels::draw(effect, regionPixels_, regionPixelsScratch_));
  // A whole picture goes in only when a pass reads what the effects changed (uploadRegionPixels).
  if (whole) return &screen;
  // The picture goes in as its bytes are (a copy), where the kernels' copy into the working
  // picture reads and writes every texel on the rasteriser.
  if (!TextureSlot::fit(*context_, regionUpload_, width, height, gpu::PixelFormat::bgra8Sampled))
    return std::nullopt;
  context_->takeErrors();
  if (!regionUpload_->upload(screenPixels.bytes, screenPixels.bytesPerRow)) return std::nullopt;
  for (const PixelArea& area : drawn) {
    if (area.isEmpty()) continue;
    const auto from =
        std::span(regionPixels_.bytes).subspan(static_cast<std::size_t>(at(regionPixels_, area.x, area.y)));
    if (!regionUpload_->upload(area.x, area.y, area.width, area.height, from, regionPixels_.bytesPerRow))
      return std::nullopt;
  }
  if (context_->takeErrors()) return std::nullopt;
  return &*regionUpload_;
}

const gpu::GPUTexture* GLRenderer::uploadRegionPixels() {
  if (!regionPixels_.isValid() || !TextureSlot::fit(*context_, regionUpload_, regionPixels_.width,
                                                    regionPixels_.height, gpu::PixelFormat::bgra8Sampled))
    return nullptr;
  context_->takeErrors();
  if (!regionUpload_->upload(regionPixels_.bytes, regionPixels_.bytesPerRow) || context_->takeErrors())
    return nullptr;
  return &*regionUpload_;
}

std::expected<const gpu::GPUTexture*, RenderError> GLRenderer::applyRegionEffects(
    const FrameState& state, const gpu::GPUTexture& screen, const ScreenPlanes* planes,
    const PixelBuffer* screenPixels, const PixelBuffer** shownPixels, const ScreenUpload& readsScreen) {
  if (shownPixels) *shownPixels = nullptr;
  const gpu::GPUTexture& shape = planes ? planes->luma : screen;
  const auto effects = UniformFilling::regionEffects(state, shape.height());
  if (effects.empty() && !planes) return &screen;
  const bool screenUsable = planes || (screen.isValid() && (screen.format() == gpu::PixelFormat::bgra8 ||
                                                             screen.format() == gpu::PixelFormat::bgra8Sampled));
  // Where any of this fails the GPU draws the effects anew, from the screen picture.
  if (softwareRasteriser_ && screenPixels && screenUsable && !planes) {
    if (auto drawn = regionEffectsOnCPU(effects, screen, *screenPixels, shownPixels != nullptr)) {
      if (shownPixels) *shownPixels = &regionPixels_;
      return *drawn;
    }
  }
  const int width = shape.width(), height = shape.height();
  // The screen picture is copied (or converted from its planes) once into a working picture,
  // which every effect then changes over its own area, in place.
  const gpu::GPUTexture* working = nullptr;
  for (const RegionEffect& effect : effects) {
    const auto fail = [&](RenderError error) -> std::expected<void, RenderError> {
      // A secret must never leave uncovered; an overlay effect is only a decoration.
      if (effect.isRedaction) return std::unexpected(RenderError::redactionFailed());
      if (error.kind() == RenderError::Kind::textureCreation) return std::unexpected(error);
      return {};
    };
    if (!screenUsable) {
      if (auto r = fail(RenderError::redactionFailed()); !r) return std::unexpected(r.error());
      continue;
    }
    auto work = scratchTexture(kWorkingScratch, width, height);
    // The blur's pass across and the mask (it reads around its region) need a second picture.
    const bool needsTemporary = effect.mode == RegionEffect::Mode::blur || effect.mode == RegionEffect::Mode::mask;
    std::expected<const gpu::GPUTexture*, RenderError> temporary = nullptr;
    if (work && needsTemporary) temporary = scratchTexture(kTemporaryScratch, width, height);
    if (!work || !temporary) {
      if (auto r = fail(!work ? work.error() : temporary.error()); !r) return std::unexpected(r.error());
      continue;
    }
    context_->takeErrors();
    if (!working && planes) {
      if (!kernels_.convertPlanes(*planes, **work)) {
        if (auto r = fail(RenderError::missingFunction("planesToPicture")); !r) return std::unexpected(r.error());
        continue;
      }
    } else if (!working) {
      if (readsScreen && !readsScreen(PixelArea::whole(width, height)))
        return std::unexpected(RenderError::textureCreation());
      kernels_.copy(screen, **work, PixelArea::whole(width, height));
    }
    const RegionUniforms u = effect.uniforms(width, height);
    const PixelArea area = PassBounds::region(u, width, height);
    if (effect.mode == RegionEffect::Mode::blur) {
      kernels_.regionBlur(u, **work, **temporary, **work, area);
    } else if (effect.mode == RegionEffect::Mode::mask) {
      kernels_.region(u, **work, **temporary, area);
      kernels_.copy(**temporary, **work, area);
    } else {
      kernels_.region(u, **work, **work, area);
    }
    if (context_->takeErrors()) {
      if (auto r = fail(RenderError::redactionFailed()); !r) return std::unexpected(r.error());
      if (!working) continue;
    }
    working = *work;
  }
  if (working) return working;
  if (planes) return convertedPlanes(*planes);
  return &screen;
}

std::expected<const gpu::GPUTexture*, RenderError> GLRenderer::layerTexture(const LayerRasterizer::Picture& picture) {
  if (auto found = layerTextures_.find(picture.key); found != layerTextures_.end()) return &found->second;
  auto made = texture(picture.pixels);
  if (!made) return std::unexpected(made.error());
  if (layerTextures_.size() > LayerRasterizer::kCacheBound) layerTextures_.clear();
  return &layerTextures_.insert_or_assign(picture.key, std::move(*made)).first->second;
}

std::expected<const gpu::GPUTexture*, RenderError> GLRenderer::convertedPlanes(const ScreenPlanes& planes) {
  const int width = planes.luma.width(), height = planes.luma.height();
  if (!converted_ || !converted_->isValid() || converted_->width() != width || converted_->height() != height) {
    auto made = gpu::GPUTexture::make2D(*context_, width, height, gpu::PixelFormat::bgra8);
    if (!made) return std::unexpected(RenderError::textureCreation());
    converted_ = std::move(*made);
  }
  if (!kernels_.convertPlanes(planes, *converted_)) return std::unexpected(RenderError::missingFunction("planesToPicture"));
  return &*converted_;
}

std::expected<std::vector<const gpu::GPUTexture*>, RenderError> GLRenderer::beginFrame(
    const FrameState& state, const DemoProject& project, const gpu::GPUTexture* into,
    std::vector<LayerRasterizer::Layer>& layers) {
  if (!context_->makeCurrent()) return std::unexpected(RenderError::noGPUDevice());
  retireFinishedFrames();
  if (into && (!into->isValid() || into->format() != gpu::PixelFormat::bgra8))
    return std::unexpected(RenderError::textureCreation());

  // Layer pictures first: their uploads happen here, on the renderer's thread.
  layers = rasterizer_.layers(state, project);
  std::vector<const gpu::GPUTexture*> layerTextures;
  layerTextures.reserve(layers.size());
  for (const auto& layer : layers) {
    auto texture = layerTexture(*layer.picture);
    if (!texture) return std::unexpected(texture.error());
    layerTextures.push_back(*texture);
  }
  return layerTextures;
}

std::expected<void, RenderError> GLRenderer::render(const FrameState& state, const DemoProject& project,
                                                    const FramePictures& pictures,
                                                    const gpu::GPUTexture& into, bool waitForCompletion,
                                                    KeepAlive keepAlive) {
  const ScreenPlanes* planes = pictures.screenPlanes;
  const gpu::GPUTexture* screen = planes ? nullptr : pictures.screen;
  if (!planes && !screen) return std::unexpected(RenderError::textureCreation());
  std::vector<LayerRasterizer::Layer> layers;
  auto layerTextures = beginFrame(state, project, &into, layers);
  if (!layerTextures) return std::unexpected(layerTextures.error());

  const gpu::GPUTexture& blank = placeholder();
  const gpu::GPUTexture* background = pictures.background;
  const gpu::GPUTexture& shownBackground = background && background->isValid() ? *background : blank;
  const CompositeUniforms composite = UniformFilling::composite(state, project);
  // Planes are sampled as they are unless a pass before the composite reads the picture as BGRA.
  bool composited = false;
  if (planes && UniformFilling::regionEffects(state, planes->luma.height()).empty()) {
    composited = kernels_.composite(composite, *planes, shownBackground, into, &bandCache_);
  }
  if (!composited) {
    // Planes have no texture to upload into: `screen` is none then, and nothing is put in.
    const ScreenUpload& uploadScreen = pictures.uploadScreen;
    // On a software rasteriser the picture in memory lets the CPU draw the interior, and the region
    // effects over all of it first.
    const bool drawsFromPixels = softwareRasteriser_ && !planes && pictures.screenPixels;
    const PixelBuffer* shownPixels = nullptr;
    auto shownScreen = planes ? applyRegionEffects(state, blank, planes)
                              : applyRegionEffects(state, *screen, nullptr, pictures.screenPixels,
                                                   drawsFromPixels ? &shownPixels : nullptr, uploadScreen);
    if (!shownScreen) return std::unexpected(shownScreen.error());
    const PixelBuffer* interiorPixels = nullptr;
    if (shownPixels) {
      // The passes on the GPU read the picture with the effects the CPU drew.
      const gpu::GPUTexture* withEffects = uploadRegionPixels();
      if (!withEffects) return std::unexpected(RenderError::redactionFailed());
      shownScreen = withEffects;
      interiorPixels = shownPixels;
    } else {
      // The composite reads the screen picture itself only where no effect drew over it.
      if (*shownScreen == screen && uploadScreen &&
          !uploadScreen(PixelArea::whole(screen->width(), screen->height())))
        return std::unexpected(RenderError::textureCreation());
      if (drawsFromPixels && *shownScreen == screen) interiorPixels = pictures.screenPixels;
    }
    const gpu::GPUTexture& sampledScreen = (*shownScreen)->isValid() ? **shownScreen : blank;
    kernels_.composite(composite, sampledScreen, shownBackground, into, &bandCache_, interiorPixels);
  }

  drawOverlays(state, project, pictures, layers, *layerTextures, into);
  return endFrame(waitForCompletion, std::move(keepAlive));
}

std::vector<PixelArea> GLRenderer::overlayAreas(const FrameState& state, const DemoProject& project,
                                                const FramePictures& pictures,
                                                const std::vector<LayerRasterizer::Layer>& layers, int width,
                                                int height) const {
  std::vector<PixelArea> areas;
  const gpu::GPUTexture* camera = pictures.camera;
  if (camera && camera->isValid() && state.cameraBubbleRect) {
    // The colour table and the matte change the bubble's colours, never its bounds.
    areas.push_back(PassBounds::camera(UniformFilling::camera(state, project, false, false), width, height));
  }
  for (const CursorUniforms& pass : UniformFilling::cursorPasses(state, project)) {
    areas.push_back(PassBounds::cursor(pass, width, height));
  }
  for (const auto& layer : layers) {
    areas.push_back(PassBounds::blit(UniformFilling::blit(width, height, layer.rect, layer.opacity), width, height));
  }
  std::erase_if(areas, [](const PixelArea& a) { return a.isEmpty(); });
  return areas;
}

void GLRenderer::drawOverlays(const FrameState& state, const DemoProject& project,
                              const FramePictures& pictures,
                              const std::vector<LayerRasterizer::Layer>& layers,
                              const std::vector<const gpu::GPUTexture*>& layerTextures,
                              const gpu::GPUTexture& into) {
  const gpu::GPUTexture& blank = placeholder();
  const gpu::GPUTexture* camera = pictures.camera;
  const gpu::GPUTexture* cameraMatte = pictures.cameraMatte;
  const gpu::GPUTexture* cameraLUT = pictures.cameraLUT;
  if (camera && camera->isValid() && state.cameraBubbleRect) {
    const bool hasMatte = cameraMatte && cameraMatte->isValid();
    const bool hasLUT = cameraLUT && cameraLUT->isValid() && cameraLUT->depth() > 1;
    const gpu::GPUTexture* lut = hasLUT ? cameraLUT : placeholderLUT();
    if (lut) {
      const CameraUniforms u = UniformFilling::camera(state, project, hasMatte, hasLUT);
      kernels_.camera(u, *camera, hasMatte ? *cameraMatte : blank, *lut, into,
                      PassBounds::camera(u, into.width(), into.height()));
    }
  }

  for (const CursorUniforms& pass : UniformFilling::cursorPasses(state, project)) {
    kernels_.cursor(pass, into, PassBounds::cursor(pass, into.width(), into.height()));
  }

  for (std::size_t i = 0; i < layers.size(); ++i) {
    const BlitUniforms u = UniformFilling::blit(into.width(), into.height(), layers[i].rect, layers[i].opacity);
    kernels_.blit(u, *layerTextures[i], into, PassBounds::blit(u, into.width(), into.height()));
  }
}

std::expected<void, RenderError> GLRenderer::endFrame(bool waitForCompletion, KeepAlive keepAlive) {
  if (waitForCompletion) {
    auto fence = gpu::GPUFence::insert(*context_);
    if (auto waited = fence.wait(); !waited) return std::unexpected(RenderError::readBack());
  } else if (!keepAlive.empty()) {
    inFlight_.push_back({gpu::GPUFence::insert(*context_), std::move(keepAlive)});
  } else {
    context_->flush();
  }
  return {};
}

}  // namespace vx
