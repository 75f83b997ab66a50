#include "app/Preview/PreviewRenderThread.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <string>
#include <utility>

#include "app/Preview/PreviewWarmUp.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/gpu/GPUContext.h"
#include "render/GPU/BackgroundTextureCache.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/ProgramClaims.h"
#include "render/GPU/TextureSlot.h"

namespace vx {

namespace {

// How much a frame drawn faster than its lane's drawing time moves it, and how much a lane that
// found no frame it could finish in time takes off it.
constexpr double kDrawTimeWeight = 0.25;
constexpr double kLeftFrameEasing = 0.9;

// The preview's clear colour as BGRA bytes.
constexpr std::uint8_t kPreviewClearBGRA[4] = {14, 11, 10, 255};

std::string previewLaneLabel(int lane) {
  std::string label = PreviewRenderThread::kQueueLabel;
  if (lane > 0) label += "." + std::to_string(lane + 1);
  return label;
}

}  // namespace

// One render lane: its renderer and the textures it reuses from job to job, all made and
// destroyed on its own thread.
struct PreviewRenderThread::Lane {
  std::unique_ptr<GLRenderer> renderer;
  std::unique_ptr<BackgroundTextureCache> backgrounds;
  std::optional<gpu::GPUTexture> screen;
  std::optional<gpu::GPUTexture> camera;
  std::optional<gpu::GPUTexture> matte;
  // The picture `screen` holds, while it lives: a scrub's kept key-frame picture answers several
  // jobs in a row.
  std::weak_ptr<const PixelBuffer> screenHolds;
  bool hasScreen = false;
  // `screen` is of the job's picture's size but does not hold it yet: it goes in when a pass on the
  // GPU first reads it. Where the CPU draws the privacy covers the renderer uploads the picture
  // with them, and `screen` is never read.
  bool screenWaits = false;
  bool hasCamera = false;
  bool hasMatte = false;
  // With the pictures' epoch (PreviewImages::epoch) it was made in.
  std::optional<gpu::GPUTexture> destination;
  std::uint64_t destinationGeneration = 0;
  bool drew = false;
  bool fresh = false;
  // Under the thread's mutex_: how long its frames ahead have lately taken on the playback clock,
  // from taking one to its picture read back (0 before the first).
  double drawSeconds = 0;
  // Under the thread's mutex_: making its renderer or drawing a job; without a renderer; with one;
  // the lessons it has drawn (PreviewRenderThread::lessons_).
  bool busy = true;
  bool failed = false;
  bool ready = false;
  std::uint64_t lessonsLearnt = 0;
  // Last, so that it stops first.
  std::unique_ptr<SerialQueue> queue;
};

PreviewRenderThread::PreviewRenderThread(Callbacks callbacks, int lanes, bool warmsUp)
    : callbacks_(std::move(callbacks)), laterLanesBegin_(!warmsUp) {
  if (warmsUp) warmUp_ = std::make_unique<PreviewWarmUp>();
  const int count = std::clamp(lanes, 1, kLanes);
  for (int i = 0; i < count; ++i) {
    lanes_.push_back(std::make_unique<Lane>());
    lanes_.back()->queue = std::make_unique<SerialQueue>(previewLaneLabel(i), QueuePriority::userInteractive);
  }
  for (auto& lane : lanes_) lane->queue->async([this, &lane = *lane, warmsUp] { runLane(lane, warmsUp); });
}

PreviewRenderThread::~PreviewRenderThread() {
  {
    std::lock_guard lock(mutex_);
    dropped_ += (pending_ ? 1 : 0) + ahead_.size();
    pending_.reset();
    ahead_.clear();
    stopping_ = true;
  }
  changed_.notify_all();
  // Each lane ends its job under way and lets go of what it made on its own thread.
  for (auto& lane : lanes_) lane->queue.reset();
}

void PreviewRenderThread::runLane(Lane& lane, bool warmsUp) {
  const bool first = &lane == lanes_.front().get();
  if (!first) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || laterLanesBegin_; });
    if (stopping_) return;
  }
  // Apart from the export's renderers: a scrub's picture never waits for an export's dispatches.
  auto made = GLRenderer::make({}, gpu::GPUContext::Display::apart);
  {
    std::lock_guard lock(mutex_);
    ++lanesReady_;
    lane.busy = !made;
    lane.ready = made.has_value();
    // The others make theirs while the first waits for its first frame, or try their own.
    if (first) laterLanesBegin_ = true;
    if (!made) {
      ++lanesFailed_;
      lane.failed = true;
      if (first) firstDrawn_ = true;
    }
  }
  changed_.notify_all();
  if (!made) {
    bool none = false;
    {
      std::lock_guard lock(mutex_);
      none = lanesFailed_ == static_cast<int>(lanes_.size());
    }
    if (none && callbacks_.onNoRenderer) callbacks_.onNoRenderer();
    return;
  }
  lane.renderer = std::move(*made);
  lane.backgrounds = std::make_unique<BackgroundTextureCache>();
  if (warmsUp && !first) helpWithFirstFrame(lane);
  using StepClock = std::chrono::steady_clock;
  const auto seconds = [](StepClock::time_point from, StepClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
  };
  Taken taken;
  while (takeJob(lane, taken)) {
    std::shared_ptr<ProgramClaims> claims;
    if (first && warmsUp && taken.job.frame) {
      std::lock_guard lock(mutex_);
      if (!firstDrawn_ && lanes_.size() > 1 && gpu::GPUContext::sharesCompiledPrograms()) {
        firstFrameClaims_ = claims = std::make_shared<ProgramClaims>();
        firstFrame_ = taken.job;
      }
    }
    if (claims) {
      changed_.notify_all();
      lane.renderer->shareCompiles(claims.get(), ProgramClaims::Role::draws);
    }
    const auto start = StepClock::now();
    upload(lane, taken.job);
    const auto uploaded = StepClock::now();
    const std::uint64_t ranBefore = lane.renderer->programsFirstRun();
    composite(lane, taken.job);
    const auto drawn = StepClock::now();
    if (lane.renderer->programsFirstRun() > ranBefore) {
      ++coldJobs_;
      if (lanes_.size() > 1) {
        std::vector<std::string> programs = lane.renderer->programsFirstRunSince(ranBefore);
        std::lock_guard lock(mutex_);
        lesson_ = taken.job;
        lessonPrograms_ = std::move(programs);
        lane.lessonsLearnt = ++lessons_;
      }
    }
    if (claims) lane.renderer->shareCompiles(nullptr, ProgramClaims::Role::draws);
    readBack(lane, taken);
    const auto read = StepClock::now();
    if (taken.clock) {
      const double took = taken.clock->seconds() - taken.takenAt;
      std::lock_guard lock(mutex_);
      // A slower frame counts at once, faster ones a little at a time: frames are left by the
      // slow ones among the lane's recent frames, not by their mean, which half of them exceed.
      lane.drawSeconds =
          took > lane.drawSeconds ? took : lane.drawSeconds + kDrawTimeWeight * (took - lane.drawSeconds);
    }
    if (lane.drew) {
      std::lock_guard lock(mutex_);
      ++stepTimes_.jobs;
      stepTimes_.upload += seconds(start, uploaded);
      stepTimes_.composite += seconds(uploaded, drawn);
      stepTimes_.readBack += seconds(drawn, read);
    }
    // After its picture was handed on: the warm-up never comes before a picture asked for.
    if (warmUp_ && lane.drew)
      warmUp_->warm({taken.job.project, taken.job.package, taken.job.canvas, *taken.job.frame});
    finished(lane, taken);
    taken = Taken();
  }
  lane.screen.reset();
  lane.screenHolds.reset();
  lane.camera.reset();
  lane.matte.reset();
  lane.destination.reset();
  lane.backgrounds.reset();
  lane.renderer.reset();
}

void PreviewRenderThread::helpWithFirstFrame(Lane& lane) {
  std::optional<Job> job;
  std::shared_ptr<ProgramClaims> claims;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || firstDrawn_ || firstFrame_; });
    if (stopping_ || firstDrawn_) return;
    job = firstFrame_;
    claims = firstFrameClaims_;
    ++lanesHelping_;
  }
  lane.renderer->shareCompiles(claims.get(), ProgramClaims::Role::helps);
  upload(lane, *job);
  composite(lane, *job, true);
  lane.renderer->shareCompiles(nullptr, ProgramClaims::Role::helps);
  {
    // A job of its own, drawn beside the first frame, would compile its programs beside it.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || firstDrawn_; });
    --lanesHelping_;
  }
  changed_.notify_all();
}

void PreviewRenderThread::submit(Job job) {
  ++submitted_;
  {
    std::lock_guard lock(mutex_);
    Queued queued{std::move(job), ++numbered_};
    if (queued.job.due) {
      ahead_.push_back(std::move(queued));
      if (ahead_.size() > kAheadJobs) {
        ahead_.pop_front();
        ++dropped_;
      }
    } else {
      if (pending_) ++dropped_;
      pending_ = std::move(queued);
    }
  }
  changed_.notify_all();
}

PreviewRenderThread::StepTimes PreviewRenderThread::stepTimes() const {
  std::lock_guard lock(mutex_);
  return stepTimes_;
}

std::uint64_t PreviewRenderThread::present(double time, double notBefore) {
  const std::uint64_t serial = images_.present(time, notBefore);
  if (serial != 0) ++rendered_;
  return serial;
}

void PreviewRenderThread::setPlayback(std::optional<Playback> playback) {
  {
    std::lock_guard lock(mutex_);
    playback_ = playback;
  }
  changed_.notify_all();
}

double PreviewRenderThread::drawSeconds() const {
  std::lock_guard lock(mutex_);
  double slowest = 0;
  for (const auto& lane : lanes_) slowest = std::max(slowest, lane->drawSeconds);
  return slowest;
}

void PreviewRenderThread::leaveLateJobs(Lane& lane) {
  if (!playback_ || !playback_->clock) return;
  const double now = playback_->clock->seconds() - playback_->origin;
  bool left = false;
  while (!ahead_.empty() && now + lane.drawSeconds > *ahead_.front().job.due + playback_->finishWithin) {
    ahead_.pop_front();
    ++leftLate_;
    left = true;
  }
  // None it could finish in time: frames are handed in as far ahead as the slowest lane has taken,
  // up to a limit, and a lane slower than that tries again after a while rather than never.
  if (left && ahead_.empty()) lane.drawSeconds *= kLeftFrameEasing;
  // Those waiting for the queue to empty.
  if (left) changed_.notify_all();
}

void PreviewRenderThread::dropAhead() {
  {
    std::lock_guard lock(mutex_);
    dropped_ += ahead_.size();
    ahead_.clear();
    // Under the lock: a job taken after this is of the new generation.
    images_.dropAhead();
  }
  changed_.notify_all();
}

void PreviewRenderThread::clearPictures() {
  std::lock_guard lock(mutex_);
  images_.clear();
}

void PreviewRenderThread::waitUntilIdle() const {
  const int count = static_cast<int>(lanes_.size());
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] {
    // Lanes that have not begun wait for the first to make its renderer: until then, none waits
    // for them.
    const int begun = laterLanesBegin_ ? count : 1;
    const bool learnt =
        lanesLearning_ == 0 && std::ranges::none_of(lanes_, [&](const auto& lane) { return learns(*lane); });
    return stopping_ ||
           (lanesReady_ == begun && lanesHelping_ == 0 &&
            (lanesFailed_ == count || (!pending_ && ahead_.empty() && finished_ == taken_ && learnt)));
  });
}

bool PreviewRenderThread::drawsPaused(const Lane& lane) const {
  if (!pending_ || drawingPaused_ >= kPausedLanes) return false;
  const Lane& first = *lanes_.front();
  return &lane == &first || first.busy || first.failed;
}

bool PreviewRenderThread::learns(const Lane& lane) const {
  return lane.ready && !lane.failed && lesson_ && lane.lessonsLearnt < lessons_;
}

void PreviewRenderThread::learn(Lane& lane, std::unique_lock<std::mutex>& lock) {
  lane.lessonsLearnt = lessons_;
  // A lane that has run them all (on a job of its own, or an earlier lesson) has nothing to learn.
  if (std::ranges::all_of(lessonPrograms_,
                          [&](const std::string& program) { return lane.renderer->hasRun(program); }))
    return changed_.notify_all();
  const Job job = *lesson_;
  // Busy meanwhile, so that the paused playhead's job goes to another lane rather than wait.
  lane.busy = true;
  ++lanesLearning_;
  changed_.notify_all();
  lock.unlock();
  upload(lane, job);
  composite(lane, job, true);
  lock.lock();
  --lanesLearning_;
  lane.busy = false;
  changed_.notify_all();
}

bool PreviewRenderThread::takeJob(Lane& lane, Taken& taken) {
  std::unique_lock lock(mutex_);
  lane.busy = false;
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || drawsPaused(lane) || !ahead_.empty() || learns(lane); });
    if (stopping_) return false;
    if (drawsPaused(lane)) break;
    leaveLateJobs(lane);
    if (!ahead_.empty()) break;
    // Idle: what another lane compiled on a job is compiled here too, before a job needs it.
    if (learns(lane)) learn(lane, lock);
  }
  // The paused playhead's job first: it is what the user waits for.
  Queued queued;
  taken.paused = drawsPaused(lane);
  lane.busy = true;
  // The first lane busy with a job drawn ahead lets another take the paused playhead's.
  if (pending_ && !taken.paused) changed_.notify_all();
  if (taken.paused) {
    queued = std::move(*pending_);
    pending_.reset();
    ++drawingPaused_;
  } else {
    queued = std::move(ahead_.front());
    ahead_.pop_front();
    if (playback_ && playback_->clock) {
      taken.clock = playback_->clock;
      taken.takenAt = playback_->clock->seconds();
    }
  }
  taken.job = std::move(queued.job);
  taken.number = queued.number;
  // A picture begun before a clear, or drawn ahead before a drop, is not shown.
  taken.epoch = images_.epoch();
  taken.aheadGeneration = images_.aheadGeneration();
  ++taken_;
  return true;
}

void PreviewRenderThread::finished(Lane& lane, const Taken& taken) {
  {
    std::lock_guard lock(mutex_);
    // Idle from here, so that another lane leaves the next paused job to it.
    lane.busy = false;
    ++finished_;
    if (taken.paused) --drawingPaused_;
    // The first frame drawn: the later lanes draw from now on, and find the first lane idle, which
    // keeps the paused playhead's next picture.
    if (&lane == lanes_.front().get() && taken.job.frame) {
      firstDrawn_ = true;
      firstFrame_.reset();
      firstFrameClaims_.reset();
    }
  }
  changed_.notify_all();
}

void PreviewRenderThread::upload(Lane& lane, const Job& job) {
  gpu::GPUContext& context = lane.renderer->device();
  lane.hasScreen = lane.hasCamera = lane.hasMatte = lane.screenWaits = false;
  if (!job.project || !job.frame || !job.frame->screen) return;
  // Pictures are never written once shared, so the one the texture holds needs no new upload.
  const PixelBuffer& picture = *job.frame->screen;
  if (lane.screen && lane.screenHolds.lock() == job.frame->screen) {
    lane.hasScreen = true;
  } else {
    lane.screenHolds.reset();
    lane.hasScreen = picture.isValid() && TextureSlot::fit(context, lane.screen, picture.width,
                                                           picture.height, gpu::PixelFormat::bgra8Sampled);
    lane.screenWaits = lane.hasScreen;
  }
  if (!lane.hasScreen) return;
  if (job.frame->camera) lane.hasCamera = TextureSlot::upload(context, lane.camera, *job.frame->camera);
  if (lane.hasCamera && job.frame->cameraMatte)
    lane.hasMatte = TextureSlot::upload(context, lane.matte, *job.frame->cameraMatte);
}

void PreviewRenderThread::composite(Lane& lane, const Job& job, bool helping) {
  lane.drew = lane.fresh = false;
  if (!job.project) return;
  GLRenderer& renderer = *lane.renderer;
  if (callbacks_.beforeComposite && !helping) callbacks_.beforeComposite();
  const std::uint64_t generation = images_.epoch();
  auto& destination = lane.destination;
  if (!destination || lane.destinationGeneration != generation || destination->width() != job.canvas.width ||
      destination->height() != job.canvas.height) {
    destination.reset();
    auto made = renderer.makeTexture(static_cast<int>(job.canvas.width), static_cast<int>(job.canvas.height));
    if (!made) return;
    std::vector<std::uint8_t> clear(static_cast<std::size_t>(made->width()) * made->height() * 4);
    for (std::size_t i = 0; i < clear.size(); i += 4) std::copy_n(kPreviewClearBGRA, 4, clear.begin() + i);
    if (!made->upload(clear)) return;
    destination = std::move(*made);
    lane.destinationGeneration = generation;
    lane.fresh = true;
  }
  if (!lane.hasScreen) return;
  const gpu::GPUTexture* camera = lane.hasCamera ? &*lane.camera : nullptr;
  const gpu::GPUTexture* matte = camera && lane.hasMatte ? &*lane.matte : nullptr;
  BackgroundTextureCache::Texture background;
  const gpu::GPUTexture* lut = nullptr;
  if (job.package) {
    background = lane.backgrounds->textureIfReady(job.project->background, *job.package, renderer,
                                                  callbacks_.onBackgroundReady);
    lut = renderer.cameraLUT(*job.project, *job.package);
  }
  // The picture in memory lets the privacy covers be drawn on the CPU where that is the faster.
  FramePictures pictures{.screen = &*lane.screen,
                         .screenPixels = job.frame->screen.get(),
                         .camera = camera,
                         .cameraMatte = matte,
                         .cameraLUT = lut,
                         .background = background.get()};
  if (lane.screenWaits) {
    pictures.uploadScreen = [&](const PixelArea&) {
      if (!std::exchange(lane.screenWaits, false)) return true;
      const PixelBuffer& picture = *job.frame->screen;
      if (!lane.screen->upload(picture.bytes, picture.bytesPerRow)) return false;
      lane.screenHolds = job.frame->screen;
      return true;
    };
  }
  // The read-back right after waits for the GPU on this lane.
  lane.drew =
      renderer.render(job.state, *job.project, pictures, *destination, PreviewRenderPolicy::waitsForGPU)
          .has_value();
}

void PreviewRenderThread::readBack(Lane& lane, const Taken& taken) {
  if (!lane.drew && !lane.fresh) return;
  const gpu::GPUTexture& destination = *lane.destination;
  PixelBuffer* picture = images_.take();
  if (picture->width != destination.width() || picture->height != destination.height() ||
      picture->bytesPerRow != destination.width() * 4)
    *picture = PixelBuffer::make(destination.width(), destination.height());
  if (!destination.readBack(std::span(picture->bytes))) return images_.giveBack(picture);
  PreviewImages::Shows shows{taken.number, std::nullopt, std::nullopt};
  if (lane.drew) shows.sourceTime = taken.job.frame->sourceTime;
  if (taken.job.due)
    return images_.keepUntil(picture, taken.epoch, taken.aheadGeneration, *taken.job.due, shows);
  const std::uint64_t serial = images_.publish(picture, taken.epoch, shows);
  if (serial == 0) {
    ++dropped_;
    return;
  }
  ++rendered_;
  if (callbacks_.onImage) callbacks_.onImage(serial);
}

}  // namespace vx
