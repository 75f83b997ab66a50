#include "app/Preview/PreviewWarmUp.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "platform/dispatch/SerialQueue.h"
#include "platform/gpu/GPUContext.h"
#include "render/Compose/FrameComposer.h"
#include "render/Compose/FrameState.h"
#include "render/Export/FrameClock.h"
#include "render/GPU/BackgroundTextureCache.h"
#include "render/GPU/CompositeVariant.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/TextureSlot.h"
#include "render/GPU/UniformFilling.h"

namespace vx {

// The warm-up's renderer and what it keeps, made and destroyed on its thread.
struct PreviewWarmUp::Drawing {
  std::unique_ptr<GLRenderer> renderer;
  std::unique_ptr<BackgroundTextureCache> backgrounds;
  std::optional<gpu::GPUTexture> screen, camera, matte, into;
  // The paths drawn, with the sizes they were drawn at.
  std::set<std::string> seen;
  bool failed = false;
};

namespace {

// The paths a picture of `state` takes: the composite's, and the kinds of region effect over it.
std::string pathsOf(const FrameState& state, const DemoProject& project,
                    const PreviewWarmUp::Document& document) {
  const PixelBuffer& screen = *document.frame.screen;
  const auto variant = CompositeVariant::of(UniformFilling::composite(state, project),
                                            static_cast<int>(screen.width), static_cast<int>(screen.height));
  std::string key = fmt::format("{}x{} {}x{} camera {} matte {}\n", document.canvas.width,
                                document.canvas.height, screen.width, screen.height,
                                document.frame.camera != nullptr, document.frame.cameraMatte != nullptr);
  key += variant ? variant->defines() : "general\n";
  std::set<int> modes;
  for (const RegionEffect& effect : UniformFilling::regionEffects(state, static_cast<int>(screen.height)))
    modes.insert(static_cast<int>(effect.mode));
  for (const int mode : modes) key += fmt::format("region {}\n", mode);
  return key;
}

}  // namespace

PreviewWarmUp::PreviewWarmUp()
    : queue_(std::make_unique<SerialQueue>(kQueueLabel, QueuePriority::background)) {}

PreviewWarmUp::~PreviewWarmUp() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    next_.reset();
  }
  changed_.notify_all();
  // What the renderer made is let go on its own thread.
  queue_->async([this] { drawing_.reset(); });
  queue_.reset();
}

void PreviewWarmUp::warm(Document document) {
  if (!document.project || !document.frame.screen || !document.frame.screen->isValid()) return;
  const Size2 screen{document.frame.screen->width, document.frame.screen->height};
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    if (last_ == document.project.get() && lastCanvas_ == document.canvas && lastScreen_ == screen) return;
    last_ = document.project.get();
    lastHeld_ = document.project;
    lastCanvas_ = document.canvas;
    lastScreen_ = screen;
    next_ = std::move(document);
    if (running_) return;
    running_ = true;
  }
  queue_->async([this] { run(); });
}

void PreviewWarmUp::waitUntilIdle() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopping_ || !running_; });
}

std::uint64_t PreviewWarmUp::drawn() const {
  std::lock_guard lock(mutex_);
  return drawn_;
}

bool PreviewWarmUp::overtaken() const {
  std::lock_guard lock(mutex_);
  return stopping_ || next_.has_value();
}

std::vector<PreviewWarmUp::Place> PreviewWarmUp::newPaths(const Document& document,
                                                          const FrameComposer& composer,
                                                          const std::set<std::string>& seen, int most,
                                                          const std::function<bool()>& stop) {
  std::vector<Place> places;
  if (!document.project || !document.frame.screen || most <= 0) return places;
  const DemoProject& project = *document.project;
  const double duration = FrameClock::effectiveDuration(project);
  const int count = std::clamp(static_cast<int>(duration * 2), 1, kPlacesLookedAt);
  std::set<std::string> found;
  FrameState state;
  // Looked at in strides, so that a stop is seen within a small part of the look.
  constexpr int kStride = 64;
  for (int i = 0; i < count && static_cast<int>(places.size()) < most; ++i) {
    if (stop && i % kStride == 0 && stop()) break;
    const double at = (i + 0.5) * duration / count;
    composer.state(at, 1.0 / 60.0, state);
    std::string paths = pathsOf(state, project, document);
    if (seen.contains(paths) || !found.insert(paths).second) continue;
    places.push_back({at, std::move(paths)});
  }
  return places;
}

void PreviewWarmUp::run() {
  for (;;) {
    Document document;
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || !next_) {
        running_ = false;
        next_.reset();
        changed_.notify_all();
        return;
      }
      document = std::move(*next_);
      next_.reset();
    }
    if (!drawing_) drawing_ = std::make_unique<Drawing>();
    Drawing& d = *drawing_;
    if (!d.renderer && !d.failed) {
      // The export's display: the lanes' shader threads are not the ones it dispatches on.
      auto made = GLRenderer::make({}, gpu::GPUContext::Display::common);
      if (made) {
        d.renderer = std::move(*made);
        d.backgrounds = std::make_unique<BackgroundTextureCache>();
      } else {
        d.failed = true;
      }
    }
    if (!d.renderer) continue;
    GLRenderer& renderer = *d.renderer;
    gpu::GPUContext& context = renderer.device();
    const PreviewFrameLoader::Frame& frame = document.frame;
    if (!TextureSlot::upload(context, d.screen, *frame.screen)) continue;
    const bool hasCamera = frame.camera && TextureSlot::upload(context, d.camera, *frame.camera);
    const bool hasMatte =
        hasCamera && frame.cameraMatte && TextureSlot::upload(context, d.matte, *frame.cameraMatte);
    if (!d.into || d.into->width() != document.canvas.width || d.into->height() != document.canvas.height) {
      d.into.reset();
      auto made = renderer.makeTexture(static_cast<int>(document.canvas.width),
                                       static_cast<int>(document.canvas.height));
      if (!made) continue;
      d.into = std::move(*made);
    }
    const DemoProject& project = *document.project;
    BackgroundTextureCache::Texture background;
    const gpu::GPUTexture* lut = nullptr;
    if (document.package) {
      background = d.backgrounds->textureIfReady(project.background, *document.package, renderer, {});
      lut = renderer.cameraLUT(project, *document.package);
    }
    const FramePictures pictures{.screen = &*d.screen,
                                 .screenPixels = frame.screen.get(),
                                 .camera = hasCamera ? &*d.camera : nullptr,
                                 .cameraMatte = hasMatte ? &*d.matte : nullptr,
                                 .cameraLUT = lut,
                                 .background = background.get()};
    const FrameComposer composer(project, document.canvas, project.export_.fit);
    FrameState state;
    for (Place& place :
         newPaths(document, composer, d.seen, kPicturesDrawn, [this] { return overtaken(); })) {
      if (overtaken()) break;
      composer.state(place.at, 1.0 / 60.0, state);
      if (!renderer.render(state, project, pictures, *d.into, PreviewRenderPolicy::waitsForGPU)) continue;
      d.seen.insert(std::move(place.paths));
      std::lock_guard lock(mutex_);
      ++drawn_;
    }
  }
}

}  // namespace vx
