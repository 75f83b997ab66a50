#include "app/Preview/PreviewRenderThread.h"

#include <cmath>
#include <utility>

#include "platform/dispatch/SerialQueue.h"
#include "render/GPU/BackgroundTextureCache.h"
#include "render/GPU/GLRenderer.h"

namespace vx {

namespace {

// The preview's clear colour as BGRA bytes.
constexpr std::uint8_t kPreviewClearBGRA[4] = {14, 11, 10, 255};

bool uploadPreviewPicture(GLRenderer& renderer, std::optional<gpu::GPUTexture>& slot, const PixelBuffer& picture) {
  if (!picture.isValid()) return false;
  if (!slot || !slot->isValid() || slot->width() != picture.width || slot->height() != picture.height) {
    auto made = renderer.makeTexture(picture.width, picture.height);
    if (!made) return false;
    slot = std::move(*made);
  }
  return slot->upload(picture.bytes, picture.bytesPerRow).has_value();
}

}  // namespace

struct PreviewRenderThread::GPU {
  std::unique_ptr<GLRenderer> renderer;
  std::unique_ptr<BackgroundTextureCache> backgrounds;
  std::optional<gpu::GPUTexture> destination;
  Size2 lastCanvas;
  std::optional<gpu::GPUTexture> screen;
  std::optional<gpu::GPUTexture> camera;
  bool failed = false;
};

PreviewRenderThread::PreviewRenderThread(Callbacks callbacks)
    : callbacks_(std::move(callbacks)),
      gpu_(std::make_unique<GPU>()),
      queue_(std::make_unique<SerialQueue>(kQueueLabel, QueuePriority::userInteractive)) {
  queue_->async([this] {
    auto made = GLRenderer::make();
    if (!made) {
      gpu_->failed = true;
      if (callbacks_.onNoRenderer) callbacks_.onNoRenderer();
      return;
    }
    gpu_->renderer = std::move(*made);
    gpu_->backgrounds = std::make_unique<BackgroundTextureCache>();
  });
}

PreviewRenderThread::~PreviewRenderThread() {
  {
    std::lock_guard lock(mutex_);
    pending_.reset();
  }
  // GL objects go on the thread that owns their context.
  queue_->sync([this] {
    gpu_->backgrounds.reset();
    gpu_->destination.reset();
    gpu_->screen.reset();
    gpu_->camera.reset();
    gpu_->renderer.reset();
  });
  queue_.reset();
}

void PreviewRenderThread::submit(Job job) {
  ++submitted_;
  std::lock_guard lock(mutex_);
  if (pending_) ++dropped_;
  pending_ = std::move(job);
  if (draining_) return;
  draining_ = true;
  queue_->async([this] { drain(); });
}

void PreviewRenderThread::clearPictures() {
  clearRequested_ = true;
  images_.clear();
}

void PreviewRenderThread::waitUntilIdle() const {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !draining_; });
  lock.unlock();
  // The renderer is made by the first task; wait for it too.
  queue_->sync([] {});
}

void PreviewRenderThread::drain() {
  for (;;) {
    std::optional<Job> job;
    {
      std::lock_guard lock(mutex_);
      if (!pending_) {
        draining_ = false;
        idle_.notify_all();
        return;
      }
      job = std::move(pending_);
      pending_.reset();
    }
    run(*job);
  }
}

void PreviewRenderThread::run(Job& job) {
  if (!gpu_->renderer || !job.project) return;
  GLRenderer& renderer = *gpu_->renderer;
  const std::uint64_t epoch = images_.epoch();
  bool fresh = false;
  if (clearRequested_.exchange(false)) gpu_->destination.reset();
  if (!gpu_->destination || gpu_->lastCanvas != job.canvas) {
    gpu_->destination.reset();
    gpu_->lastCanvas = job.canvas;
    auto made = renderer.makeTexture(static_cast<int>(job.canvas.width), static_cast<int>(job.canvas.height));
    if (!made) return;
    std::vector<std::uint8_t> clear(static_cast<std::size_t>(made->width()) * made->height() * 4);
    for (std::size_t i = 0; i < clear.size(); i += 4) std::copy_n(kPreviewClearBGRA, 4, clear.begin() + i);
    if (!made->upload(clear)) return;
    gpu_->destination = std::move(*made);
    fresh = true;
  }
  bool drew = false;
  if (job.frame && job.frame->screen && uploadPreviewPicture(renderer, gpu_->screen, *job.frame->screen)) {
    const gpu::GPUTexture* camera = nullptr;
    std::optional<gpu::GPUTexture> matte;
    if (job.frame->camera && uploadPreviewPicture(renderer, gpu_->camera, *job.frame->camera)) {
      camera = &*gpu_->camera;
      if (job.frame->cameraMatte) matte = renderer.maskTexture(*job.frame->cameraMatte);
    }
    BackgroundTextureCache::Texture background;
    const gpu::GPUTexture* lut = nullptr;
    if (job.package) {
      background = gpu_->backgrounds->textureIfReady(job.project->background, *job.package, renderer,
                                                     callbacks_.onBackgroundReady);
      lut = renderer.cameraLUT(*job.project, *job.package);
    }
    GLRenderer::KeepAlive keepAlive{job.frame->screen, job.frame->camera, job.frame->cameraMatte, job.project};
    auto drawn = renderer.render(job.state, *job.project, *gpu_->screen, camera, matte ? &*matte : nullptr, lut,
                                 background.get(), *gpu_->destination, false, std::move(keepAlive));
    drew = drawn.has_value();
  }
  if (!drew && !fresh) return;
  PixelBuffer& back = images_.back();
  if (back.width != gpu_->destination->width() || back.height != gpu_->destination->height())
    back = PixelBuffer::make(gpu_->destination->width(), gpu_->destination->height());
  if (!renderer.copy(*gpu_->destination, back)) return;
  const std::uint64_t serial = images_.publish(epoch);
  if (serial == 0) return;
  ++rendered_;
  if (callbacks_.onImage) callbacks_.onImage(serial);
}

}  // namespace vx
