#include "app/Preview/PreviewRenderThread.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "platform/dispatch/SerialQueue.h"
#include "platform/gpu/GPUContext.h"
#include "platform/gpu/GPUFence.h"
#include "render/GPU/BackgroundTextureCache.h"
#include "render/GPU/FrameRing.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/TextureSlot.h"

namespace vx {

namespace {

// The preview's clear colour as BGRA bytes.
constexpr std::uint8_t kPreviewClearBGRA[4] = {14, 11, 10, 255};

enum PreviewStage { kPreviewUpload = 0, kPreviewComposite = 1, kPreviewReadBack = 2, kPreviewStages = 3 };

}  // namespace

// What one job in flight holds from its upload to its read-back.
struct PreviewRenderThread::Slot {
  Job job;
  std::uint64_t epoch = 0;
  // Made in the upload context.
  std::optional<gpu::GPUTexture> screen;
  std::optional<gpu::GPUTexture> camera;
  std::optional<gpu::GPUTexture> matte;
  bool hasScreen = false;
  bool hasCamera = false;
  bool hasMatte = false;
  // Made in the renderer's context, with the clear generation it was made in.
  std::optional<gpu::GPUTexture> destination;
  std::uint64_t destinationGeneration = 0;
  gpu::GPUFence drawn;
  bool drew = false;
  bool fresh = false;
};

struct PreviewRenderThread::GPU {
  std::unique_ptr<GLRenderer> renderer;
  std::unique_ptr<BackgroundTextureCache> backgrounds;
  std::unique_ptr<gpu::GPUContext> uploadContext;
  std::unique_ptr<gpu::GPUContext> readBackContext;
  Slot inFlight[kSlots];
  bool inOrder = false;
};

PreviewRenderThread::PreviewRenderThread(Callbacks callbacks, int framesInFlight)
    : callbacks_(std::move(callbacks)),
      ring_(std::make_unique<FrameRing>(std::clamp(framesInFlight, 1, kSlots), kPreviewStages)),
      gpu_(std::make_unique<GPU>()),
      uploadQueue_(std::make_unique<SerialQueue>(kUploadQueueLabel, QueuePriority::userInteractive)),
      readBackQueue_(std::make_unique<SerialQueue>(kReadBackQueueLabel, QueuePriority::userInteractive)),
      queue_(std::make_unique<SerialQueue>(kQueueLabel, QueuePriority::userInteractive)) {
  queue_->async([this] { start(); });
}

void PreviewRenderThread::start() {
  auto made = GLRenderer::make();
  if (!made) {
    {
      std::lock_guard lock(mutex_);
      ready_ = failed_ = true;
    }
    changed_.notify_all();
    if (callbacks_.onNoRenderer) callbacks_.onNoRenderer();
    return;
  }
  gpu_->renderer = std::move(*made);
  gpu_->backgrounds = std::make_unique<BackgroundTextureCache>();
  const gpu::GPUContext& device = gpu_->renderer->device();
  if (ring_->slotCount() > 1) {
    uploadQueue_->sync([&] {
      if (auto shared = gpu::GPUContext::createShared(device)) gpu_->uploadContext = std::move(*shared);
    });
    readBackQueue_->sync([&] {
      if (auto shared = gpu::GPUContext::createShared(device)) gpu_->readBackContext = std::move(*shared);
    });
  }
  gpu_->inOrder = !gpu_->uploadContext || !gpu_->readBackContext;
  {
    std::lock_guard lock(mutex_);
    ready_ = true;
  }
  changed_.notify_all();
  if (gpu_->inOrder) return inOrderLoop();
  uploadQueue_->async([this] { stageLoop(kPreviewUpload); });
  readBackQueue_->async([this] { stageLoop(kPreviewReadBack); });
  stageLoop(kPreviewComposite);
}

PreviewRenderThread::~PreviewRenderThread() {
  {
    std::lock_guard lock(mutex_);
    pending_.reset();
    stopping_ = true;
  }
  changed_.notify_all();
  ring_->stop();
  // The composite ends first (it reads the uploaded textures); then each context goes on its own
  // thread, the textures made in it before it; the renderer and what it made go last.
  queue_->sync([] {});
  uploadQueue_->sync([this] {
    for (Slot& slot : gpu_->inFlight) {
      slot.screen.reset();
      slot.camera.reset();
      slot.matte.reset();
    }
    gpu_->uploadContext.reset();
  });
  readBackQueue_->sync([this] { gpu_->readBackContext.reset(); });
  queue_->sync([this] {
    for (Slot& slot : gpu_->inFlight) slot = Slot();
    gpu_->backgrounds.reset();
    gpu_->renderer.reset();
  });
  uploadQueue_.reset();
  readBackQueue_.reset();
  queue_.reset();
}

void PreviewRenderThread::submit(Job job) {
  ++submitted_;
  {
    std::lock_guard lock(mutex_);
    if (pending_) ++dropped_;
    pending_ = std::move(job);
  }
  changed_.notify_all();
}

void PreviewRenderThread::clearPictures() {
  ++clearGeneration_;
  images_.clear();
}

void PreviewRenderThread::waitUntilIdle() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock,
                [this] { return stopping_ || (ready_ && (failed_ || (!pending_ && finished_ == taken_))); });
}

bool PreviewRenderThread::takeJob(Slot& slot) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopping_ || pending_; });
  if (stopping_) return false;
  slot.job = std::move(*pending_);
  pending_.reset();
  ++taken_;
  // A picture begun before a clear is not published.
  slot.epoch = images_.epoch();
  return true;
}

void PreviewRenderThread::finished() {
  {
    std::lock_guard lock(mutex_);
    ++finished_;
  }
  changed_.notify_all();
}

void PreviewRenderThread::stageLoop(int stage) {
  for (std::int64_t n = 0;; ++n) {
    const auto index = ring_->acquire(stage, n);
    if (!index) return;
    Slot& slot = gpu_->inFlight[*index];
    if (stage == kPreviewUpload) {
      if (!takeJob(slot)) return ring_->stop();
      upload(slot);
    } else if (stage == kPreviewComposite) {
      composite(slot);
    } else {
      readBack(slot);
      finished();
    }
    ring_->release(stage, n);
  }
}

void PreviewRenderThread::inOrderLoop() {
  Slot& slot = gpu_->inFlight[0];
  while (takeJob(slot)) {
    upload(slot);
    composite(slot);
    readBack(slot);
    finished();
  }
}

void PreviewRenderThread::upload(Slot& slot) {
  gpu::GPUContext& context = gpu_->inOrder ? gpu_->renderer->device() : *gpu_->uploadContext;
  const Job& job = slot.job;
  slot.hasScreen = slot.hasCamera = slot.hasMatte = false;
  if (!job.project || !job.frame || !job.frame->screen) return;
  slot.hasScreen = TextureSlot::upload(context, slot.screen, *job.frame->screen);
  if (!slot.hasScreen) return;
  if (job.frame->camera) slot.hasCamera = TextureSlot::upload(context, slot.camera, *job.frame->camera);
  if (slot.hasCamera && job.frame->cameraMatte)
    slot.hasMatte = TextureSlot::upload(context, slot.matte, *job.frame->cameraMatte);
  // The composite, in the renderer's context, reads the textures once this has signalled.
  if (!gpu_->inOrder && !gpu::GPUFence::insert(context).wait()) slot.hasScreen = false;
}

void PreviewRenderThread::composite(Slot& slot) {
  slot.drew = slot.fresh = false;
  const Job& job = slot.job;
  if (!gpu_->renderer || !job.project) return;
  GLRenderer& renderer = *gpu_->renderer;
  if (callbacks_.beforeComposite) callbacks_.beforeComposite();
  const std::uint64_t generation = clearGeneration_.load();
  auto& destination = slot.destination;
  if (!destination || slot.destinationGeneration != generation || destination->width() != job.canvas.width ||
      destination->height() != job.canvas.height) {
    destination.reset();
    auto made = renderer.makeTexture(static_cast<int>(job.canvas.width), static_cast<int>(job.canvas.height));
    if (!made) return;
    std::vector<std::uint8_t> clear(static_cast<std::size_t>(made->width()) * made->height() * 4);
    for (std::size_t i = 0; i < clear.size(); i += 4) std::copy_n(kPreviewClearBGRA, 4, clear.begin() + i);
    if (!made->upload(clear)) return;
    destination = std::move(*made);
    slot.destinationGeneration = generation;
    slot.fresh = true;
  }
  if (slot.hasScreen) {
    const gpu::GPUTexture* camera = slot.hasCamera ? &*slot.camera : nullptr;
    const gpu::GPUTexture* matte = camera && slot.hasMatte ? &*slot.matte : nullptr;
    BackgroundTextureCache::Texture background;
    const gpu::GPUTexture* lut = nullptr;
    if (job.package) {
      background = gpu_->backgrounds->textureIfReady(job.project->background, *job.package, renderer,
                                                     callbacks_.onBackgroundReady);
      lut = renderer.cameraLUT(*job.project, *job.package);
    }
    // The slot keeps the pictures and the document alive until its read-back is done.
    slot.drew = renderer
                    .render(job.state, *job.project, *slot.screen, camera, matte, lut, background.get(),
                            *destination, PreviewRenderPolicy::waitsForGPU)
                    .has_value();
  }
  if (slot.drew || slot.fresh) slot.drawn = gpu::GPUFence::insert(renderer.device());
}

void PreviewRenderThread::readBack(Slot& slot) {
  if (!slot.drew && !slot.fresh) return;
  if (!slot.drawn.wait()) return;
  PixelBuffer& back = images_.back();
  const gpu::GPUTexture& destination = *slot.destination;
  if (back.width != destination.width() || back.height != destination.height() ||
      back.bytesPerRow != destination.width() * 4)
    back = PixelBuffer::make(destination.width(), destination.height());
  if (!destination.readBack(std::span(back.bytes))) return;
  const std::uint64_t serial = images_.publish(slot.epoch);
  if (serial == 0) return;
  ++rendered_;
  if (slot.drew) {
    const double time = slot.job.frame->time;
    if (!lastPublishedTime_ || *lastPublishedTime_ != time) ++newFrames_;
    lastPublishedTime_ = time;
  }
  if (callbacks_.onImage) callbacks_.onImage(serial);
}

}  // namespace vx
