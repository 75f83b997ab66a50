#include "render/Export/MovieVideoPass.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "platform/dispatch/SerialQueue.h"
#include "platform/gpu/GPUContext.h"
#include "platform/gpu/GPUFence.h"
#include "platform/media/MovieWriter.h"
#include "render/Export/FrameClock.h"
#include "render/Export/FramePassThrough.h"
#include "render/Export/PicturePrefetch.h"
#include "render/Export/PlanarConversion.h"
#include "render/GPU/FrameRing.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/PixelBufferPool.h"

namespace vx {

namespace {

enum MovieStage { kUploadStage = 0, kCompositeStage = 1, kReadBackStage = 2, kMovieStages = 3 };

// Screen pictures read ahead of the upload: the decoder's frame threads and the conversion to BGRA
// go on while the composite lanes and the encoder take the cores, rather than starting only once
// the upload has taken the picture before.
constexpr std::int64_t kPicturesAhead = 3;

// What one frame in flight holds from its upload to its read-back.
struct MovieSlot {
  FrameDrawer::FrameUploads uploads;
  // The BGRA picture drawn and read back, for frames not drawn as the encoder's planes.
  std::optional<gpu::GPUTexture> destination;
  // Where the encoder takes planes in memory (4:2:0 8-bit, ProRes's 4:2:2 10-bit) the frame is
  // drawn as those planes and read back as such; otherwise (a hardware encoder) the BGRA picture
  // is read back and converted by the writer.
  std::optional<PlanarConversion> planar;
  std::optional<OutputPlanes> planes;
  // The frame's planes in memory, from its composite to its read-back: what the CPU drew is stored
  // there and only what the GPU drew is read back over it.
  std::optional<PlanesInMemory> memory;
  gpu::GPUFence drawn;
  // The composite lane that drew the frame, whose context made `drawn`.
  int drawnOn = 0;
  FrameDrawer::FrameOutcome outcome = FrameDrawer::FrameOutcome::noScreenPicture;
  // A frame that shows the recording as it is: the decoder's planes, handed to the writer as they
  // are, with nothing uploaded, drawn or read back.
  std::shared_ptr<const PlanarPicture> passedThrough;
  // Whether `destination` and the planes were made in the upload's context, on its thread, where
  // they then go.
  bool madeByUpload = false;
};

// A composite lane beyond the render thread's: its thread, its renderer (sharing the drawer's)
// and its frame target. The renderer lives and dies on the lane's thread.
struct CompositeLane {
  std::unique_ptr<SerialQueue> queue;
  std::unique_ptr<GLRenderer> renderer;
  std::optional<FrameDrawer::FrameTarget> target;
};

}  // namespace

struct MovieVideoPass::State {
  FrameDrawer& frames;
  FrameDrawer::Sources& sources;
  MovieWriter& writer;
  MoviePass::PassControl& control;
  const std::atomic<bool>& cancelled;
  const Progress& progress;
  const Options options;
  GLRenderer& renderer;

  std::int64_t total = 0;
  std::int32_t timescale = 1;
  Size2 canvas;
  // The encoder's planes where frames are drawn as such; none where the BGRA picture is read back.
  std::optional<PlanarPicture::Format> planarFormat;
  double step = 1;
  // Lanes of the composite wanted: one unless frames are in flight.
  int wantedLanes = 1;
  int lanesDrawn = 1;
  std::vector<MovieSlot> slots;
  std::unique_ptr<PixelBufferPool> pool;
  std::optional<FrameDrawer::FrameTarget> target;
  std::optional<PicturePrefetch> prefetch;
  // The composite lanes beyond the render thread's, their renderers made on their own threads
  // from the start of the pass; they go when the pass does.
  std::vector<CompositeLane> lanes;

  // The read-back's own: a slot whose recording has no picture shows the frame before it; slots
  // before the first drawn frame show that frame.
  std::optional<VideoSample> last;
  std::int64_t firstWaiting = -1;
  bool decodedAny = false;
  bool readsScreen = false;

  State(FrameDrawer& f, FrameDrawer::Sources& s, MovieWriter& w, MoviePass::PassControl& c,
        const std::atomic<bool>& flag, const Progress& p, Options o)
      : frames(f),
        sources(s),
        writer(w),
        control(c),
        cancelled(flag),
        progress(p),
        options(o),
        renderer(f.renderer()) {}
  // The lanes' objects go on their threads before the slots whose fences they made.
  ~State() { dropLanes(); }

  MovieSlot& slotOf(std::int64_t frame) { return slots[static_cast<std::size_t>(frame % std::ssize(slots))]; }
  double timeOf(std::int64_t frame) const { return static_cast<double>(frame) * step; }

  bool prepare(Size2 canvas);
  // What `slot` is drawn into, made in `context` (on its thread) unless it was before.
  bool makeTargets(MovieSlot& slot, gpu::GPUContext& context);
  // Those the upload's context made, on its thread.
  void dropTargetsMadeByUpload();
  bool upload(std::int64_t frame, gpu::GPUContext& context);
  bool composite(std::int64_t frame, FrameDrawer::FrameTarget& target, int lane);
  bool readBack(std::int64_t frame);
  bool readDrawn(MovieSlot& slot, VideoSample& picture);
  void passFramesThrough(std::optional<PlanarPicture::Format> format);
  bool append(const VideoSample& picture, std::int64_t slot);
  void runInOrder();
  bool runInFlight();
  // Starts making `count` lanes beside the render thread's, each renderer on its lane's thread.
  void startLanes(int count);
  // Waits for them and keeps those whose renderer could be made.
  void finishLanes();
  // Once every stage has ended; all lanes at once.
  void dropLanes();
};

MovieVideoPass::MovieVideoPass(FrameDrawer& frames, FrameDrawer::Sources& sources, MovieWriter& writer,
                               MoviePass::PassControl& control, const std::atomic<bool>& cancelled,
                               const Progress& progress, Options options)
    : state_(std::make_unique<State>(frames, sources, writer, control, cancelled, progress, options)) {}

MovieVideoPass::~MovieVideoPass() = default;

bool MovieVideoPass::State::prepare(Size2 canvas) {
  const std::int64_t fps = frames.settings().fps;
  timescale = static_cast<std::int32_t>(fps);
  step = 1.0 / static_cast<double>(fps);
  total = FrameClock::frameCount(fps, FrameClock::effectiveDuration(frames.project()));
  const int inFlight = options.framesInFlight;
  // No lane without a frame to draw.
  wantedLanes =
      inFlight > 1 ? static_cast<int>(std::clamp<std::int64_t>(total, 1, options.compositeLanes)) : 1;
  // On a software rasteriser each lane's programs take a while to compile, and the first frame a
  // while to decode: both go on beside the slots' textures made here.
  startLanes(wantedLanes - 1);
  const std::optional<PlanarPicture::Format> format = writer.planarVideoFormat();
  target.emplace(frames.makeFrameTarget(canvas));
  prefetch.emplace(frames, sources);
  passFramesThrough(format);
  for (std::int64_t n = 0; n < std::min<std::int64_t>(total, kPicturesAhead); ++n)
    prefetch->request(timeOf(n));
  // Each lane beyond the first draws one frame more at once: upload n + L, composite n … n + L − 1,
  // read-back n − 1.
  slots.resize(static_cast<std::size_t>(inFlight + wantedLanes - 1));
  this->canvas = canvas;
  planarFormat = format;
  // The first slot's targets are made here, so that a size or format the GPU refuses fails the
  // export before any frame; the others' by the upload of their first frame. On a software
  // rasteriser a texture is cleared as it is made (some 3 MB of memory a 1080p slot of planes), which would
  // otherwise hold up the first frame for every slot.
  if (!makeTargets(slots.front(), renderer.device())) return false;
  const bool planar = planarFormat.has_value();
  // Frames drawn into planes in memory upload the screen picture only for a GPU pass that reads it.
  for (MovieSlot& slot : slots) slot.uploads.defersScreen = planar;
  if (!planar) {
    // As many as the slots and the writer hold at once.
    pool = PixelBufferPool::make(canvas, static_cast<int>(slots.size()) + 3);
    if (!pool) {
      control.fail(RenderError::pixelBufferCreation(-1));
      return false;
    }
  }
  return true;
}

bool MovieVideoPass::State::makeTargets(MovieSlot& slot, gpu::GPUContext& context) {
  if (slot.destination || slot.planes) return true;
  const int width = static_cast<int>(canvas.width), height = static_cast<int>(canvas.height);
  if (planarFormat) {
    auto made = PlanarConversion::make(context, *planarFormat);
    if (!made) {
      // The first slot decides for all: every frame is then read back as its BGRA picture.
      if (&slot != &slots.front()) {
        control.fail(made.error());
        return false;
      }
      planarFormat.reset();
    } else {
      slot.planar = std::move(*made);
      if (&slot != &slots.front() && slots.front().planar)
        slot.planar->sharePicturesWith(*slots.front().planar);
      auto planes = slot.planar->planes(width, height);
      if (!planes) {
        control.fail(planes.error());
        return false;
      }
      slot.planes.emplace(*planes);
      // The BGRA picture beneath the planes is each renderer's own, made where a pass on the GPU
      // first draws in it: a lane draws one frame at a time, and most frames are drawn on the CPU.
      slot.madeByUpload = &context != &renderer.device();
      return true;
    }
  }
  auto destination = gpu::GPUTexture::make2D(context, width, height, gpu::PixelFormat::bgra8);
  if (!destination) {
    control.fail(RenderError::textureCreation());
    return false;
  }
  slot.destination = std::move(*destination);
  slot.madeByUpload = &context != &renderer.device();
  return true;
}

void MovieVideoPass::State::dropTargetsMadeByUpload() {
  for (MovieSlot& slot : slots) {
    if (!slot.madeByUpload) continue;
    slot.memory.reset();
    slot.planes.reset();
    slot.planar.reset();
    slot.destination.reset();
    slot.madeByUpload = false;
  }
}

void MovieVideoPass::State::passFramesThrough(std::optional<PlanarPicture::Format> format) {
  if (options.passesFramesThrough && FramePassThrough::writerTakes(format)) {
    prefetch->passFramesThrough(*target->composer, step);
  }
}

bool MovieVideoPass::State::append(const VideoSample& picture, std::int64_t slot) {
  using MoviePass::Wait;
  if (MoviePass::waitForInput(writer, control, cancelled, [&] {
        return writer.waitUntilReadyForVideo(MoviePass::kWaitSlice);
      }) == Wait::stop)
    return false;
  if (!writer.appendVideo(
          picture.withTiming(MediaTime::make(slot, timescale), MediaTime::make(1, timescale)))) {
    control.fail(MoviePass::writerError(writer, "append failed"));
    return false;
  }
  const std::int64_t slotsDone = slot + 1;
  if (progress && (slotsDone % 10 == 0 || slotsDone == total)) {
    progress({slotsDone, total, std::string(ExportProgress::rendering)});
  }
  return true;
}

bool MovieVideoPass::State::upload(std::int64_t frame, gpu::GPUContext& context) {
  if (control.stopped()) return false;
  if (cancelled.load()) {
    control.fail(ExportError::cancelled());
    return false;
  }
  auto picture = prefetch->takeFrame();
  if (frame + kPicturesAhead < total) prefetch->request(timeOf(frame + kPicturesAhead));
  if (!picture) {
    control.fail(picture.error());
    return false;
  }
  MovieSlot& slot = slotOf(frame);
  slot.passedThrough = std::move(picture->passedThrough);
  if (slot.passedThrough) return true;
  if (!makeTargets(slot, context)) return false;
  frames.uploadFrame(context, sources, timeOf(frame), picture->picture, slot.uploads);
  if (&context != &renderer.device()) {
    // The composite, in the renderer's context, may read the textures once this has signalled.
    if (auto uploaded = gpu::GPUFence::insert(context).wait(); !uploaded) {
      control.fail(RenderError::textureCreation());
      return false;
    }
  }
  return true;
}

bool MovieVideoPass::State::composite(std::int64_t frame, FrameDrawer::FrameTarget& laneTarget, int lane) {
  if (control.stopped()) return false;
  MovieSlot& slot = slotOf(frame);
  if (slot.passedThrough) {
    slot.outcome = FrameDrawer::FrameOutcome::drawn;
    return true;
  }
  std::optional<OutputPlanes> into;
  if (slot.planes) {
    const OutputPlanes& textures = *slot.planes;
    slot.memory.emplace(slot.planar->picture(textures.luma.width(), textures.luma.height()));
    into.emplace(OutputPlanes{textures.format, textures.luma, textures.cb, textures.cr, &*slot.memory});
  }
  const gpu::GPUTexture none;
  auto outcome =
      frames.drawFrame(laneTarget, slot.uploads, timeOf(frame), step,
                       slot.destination ? *slot.destination : none, false, into ? &*into : nullptr);
  if (!outcome) {
    control.fail(outcome.error());
    return false;
  }
  // The decoder's picture goes back to its pool once the frame is drawn (a texture that read it
  // holds a copy): kept until the slot's next frame, the pool would make one for every slot.
  slot.uploads.screenPixels.reset();
  slot.outcome = *outcome;
  if (slot.outcome == FrameDrawer::FrameOutcome::noScreenPicture) return true;
  slot.drawn = gpu::GPUFence::insert(laneTarget.renderer->device());
  slot.drawnOn = lane;
  return true;
}

bool MovieVideoPass::State::readBack(std::int64_t frame) {
  if (control.stopped()) return false;
  MovieSlot& slot = slotOf(frame);
  if (slot.outcome != FrameDrawer::FrameOutcome::drawnCard) readsScreen = true;
  if (slot.outcome == FrameDrawer::FrameOutcome::noScreenPicture) {
    if (last) return append(*last, frame);
    if (firstWaiting < 0) firstWaiting = frame;
    return true;
  }
  if (slot.outcome == FrameDrawer::FrameOutcome::drawn) decodedAny = true;
  VideoSample picture;
  if (slot.passedThrough) {
    picture.planar = std::move(slot.passedThrough);
  } else if (!readDrawn(slot, picture)) {
    return false;
  }
  last = std::move(picture);
  for (std::int64_t k = std::max<std::int64_t>(firstWaiting, 0); firstWaiting >= 0 && k < frame; ++k) {
    if (!append(*last, k)) return false;
  }
  firstWaiting = -1;
  return append(*last, frame);
}

bool MovieVideoPass::State::readDrawn(MovieSlot& slot, VideoSample& picture) {
  if (auto finished = slot.drawn.wait(); !finished) {
    control.fail(RenderError::readBack());
    return false;
  }
  if (slot.memory) {
    if (!slot.memory->readBack(*slot.planes)) {
      control.fail(RenderError::readBack());
      return false;
    }
    picture.planar = slot.memory->picture();
    slot.memory.reset();
  } else {
    std::shared_ptr<PixelBuffer> buffer = pool->dequeue();
    if (!slot.destination->readBack(std::span(buffer->bytes))) {
      control.fail(RenderError::readBack());
      return false;
    }
    picture.image = std::move(buffer);
  }
  return true;
}

void MovieVideoPass::State::runInOrder() {
  for (std::int64_t n = 0; n < total; ++n) {
    if (!upload(n, renderer.device()) || !composite(n, *target, 0) || !readBack(n)) return;
  }
}

bool MovieVideoPass::State::runInFlight() {
  SerialQueue uploadQueue(kUploadQueueLabel, QueuePriority::userInitiated);
  SerialQueue readBackQueue(kReadBackQueueLabel, QueuePriority::userInitiated);
  std::unique_ptr<gpu::GPUContext> uploadContext, readBackContext;
  uploadQueue.sync([&] {
    if (auto made = gpu::GPUContext::createShared(renderer.device())) uploadContext = std::move(*made);
  });
  readBackQueue.sync([&] {
    if (auto made = gpu::GPUContext::createShared(renderer.device())) readBackContext = std::move(*made);
  });
  const auto dropContexts = [&] {
    // The read-back ends first: it reads the planes of slots the upload made. Each context goes on
    // its own thread, the textures made in it before it.
    readBackQueue.sync([] {});
    uploadQueue.sync([&] {
      for (MovieSlot& slot : slots) slot.uploads = {};
      dropTargetsMadeByUpload();
      uploadContext.reset();
    });
    readBackQueue.sync([&] { readBackContext.reset(); });
  };
  if (!uploadContext || !readBackContext) {
    dropContexts();
    return false;
  }
  renderer.device().makeCurrent();
  finishLanes();
  // What the render thread made so far (the slots, the background) is seen by the lanes' contexts
  // once it has finished; where it cannot be, the render thread draws alone.
  if (!lanes.empty() && !renderer.device().finish()) dropLanes();
  const int laneCount = static_cast<int>(lanes.size()) + 1;
  lanesDrawn = laneCount;

  std::vector<int> lanesOfStages(kMovieStages, 1);
  lanesOfStages[kCompositeStage] = laneCount;
  auto ring = std::make_shared<FrameRing>(static_cast<int>(slots.size()), lanesOfStages);
  control.setOnStop([ring] { ring->stop(); });
  // Frames `first`, `first` + `every`, … through `which`.
  const auto stage = [&, ring](int which, std::int64_t first, std::int64_t every, auto work) {
    for (std::int64_t n = first; n < total; n += every) {
      if (!ring->acquire(which, n)) return;
      const bool done = work(n);
      ring->release(which, n);
      if (!done) return ring->stop();
    }
  };
  uploadQueue.async(
      [&] { stage(kUploadStage, 0, 1, [&](std::int64_t n) { return upload(n, *uploadContext); }); });
  readBackQueue.async([&] { stage(kReadBackStage, 0, 1, [&](std::int64_t n) { return readBack(n); }); });
  for (int k = 1; k < laneCount; ++k) {
    FrameDrawer::FrameTarget& laneTarget = *lanes[static_cast<std::size_t>(k - 1)].target;
    lanes[static_cast<std::size_t>(k - 1)].queue->async([&, k] {
      stage(kCompositeStage, k, laneCount, [&, k](std::int64_t n) { return composite(n, laneTarget, k); });
    });
  }
  stage(kCompositeStage, 0, laneCount, [&](std::int64_t n) { return composite(n, *target, 0); });
  // Every lane ends before the uploads it reads go, and the read-back, which waits for the lanes'
  // fences, before their contexts go.
  for (CompositeLane& lane : lanes) lane.queue->sync([] {});
  dropContexts();
  control.setOnStop({});
  return true;
}

void MovieVideoPass::State::startLanes(int count) {
  // Each lane's work holds on to its place in the list.
  lanes.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int k = 0; k < count; ++k) {
    CompositeLane& lane = lanes.emplace_back();
    lane.queue = std::make_unique<SerialQueue>(kCompositeQueueLabel, QueuePriority::userInitiated);
    lane.queue->async([this, &lane] {
      if (auto made = GLRenderer::makeSharing(renderer)) lane.renderer = std::move(*made);
    });
  }
}

void MovieVideoPass::State::finishLanes() {
  for (CompositeLane& lane : lanes) lane.queue->sync([] {});
  std::erase_if(lanes, [](const CompositeLane& lane) { return !lane.renderer; });
  for (CompositeLane& lane : lanes) lane.target.emplace(frames.laneTarget(*target, *lane.renderer));
  renderer.device().makeCurrent();
}

void MovieVideoPass::State::dropLanes() {
  for (std::size_t k = 0; k < lanes.size(); ++k) {
    CompositeLane& lane = lanes[k];
    // Its GPU objects go on its thread, before its context: the fences it made last as well.
    lane.queue->async([this, &lane, k] {
      for (MovieSlot& slot : slots) {
        if (slot.drawnOn == static_cast<int>(k) + 1) slot.drawn = {};
      }
      lane.target.reset();
      lane.renderer.reset();
    });
  }
  for (CompositeLane& lane : lanes) lane.queue->sync([] {});
  lanes.clear();
}

void MovieVideoPass::run() {
  State& s = *state_;
  const Size2 canvas = s.frames.settings().size.evened();
  if (!s.prepare(canvas)) return;
  if (s.slots.size() < 2 || !s.runInFlight()) s.runInOrder();
  if (s.control.stopped()) return;
  // A recording that gave no picture at all is not exported as a movie of title cards or of
  // nothing.
  if (s.readsScreen && !s.decodedAny) s.control.fail(ExportError::noVideoTrack());
}

int MovieVideoPass::compositeLanes() const { return state_->lanesDrawn; }

}  // namespace vx
