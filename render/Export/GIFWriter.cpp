// The exporter's GIF output: every slot of the frame clock drawn by the renderer, read back and
// handed to the GIF encoder, looping for ever. The work is shared: the next slot's picture is
// decoded on "com.vexmara.export.decode" while the render thread draws and reads back this one;
// the frames before it are handed over on "com.vexmara.export.gif", quantised several at once on
// the encoder's own threads and written there in order.
#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <semaphore>
#include <system_error>

#include <fmt/format.h>

#include "core/Util/FileDescriptor.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/dispatch/UsableCores.h"
#include "platform/image/GIFEncoder.h"
#include "platform/image/GIFTiming.h"
#include "platform/media/FileFailureReason.h"
#include "render/Export/Exporter.h"
#include "render/Export/FrameDrawer.h"
#include "render/Export/PicturePrefetch.h"
#include "render/GPU/GLRenderer.h"
#include "render/Source/VideoFrameSource.h"

namespace vx {

namespace {

// Progress is reported after frames whose index is a multiple of this.
constexpr std::int64_t kProgressEvery = 5;

// Frames quantised at once, one for each core: palette search costs several times what drawing
// and reading back a GIF-sized frame does, even on llvmpipe, so the quantisers are what the export
// waits for; the render thread gets its share of the cores from the scheduler. At least two, so
// that on two cores the frames are not quantised one after another on the writing thread.
constexpr unsigned kMaxQuantiseWorkers = 8;

int gifQuantiseWorkers() { return static_cast<int>(std::clamp(usableCores(), 2u, kMaxQuantiseWorkers)); }

ExportError fileError(std::error_code error) {
  return ExportError::writerFailed(fileFailureReason(error.value()));
}

// The encoder's side: each slot queued in order, a frame shown for its delay or the previous
// frame kept on screen for it, while the render thread draws the next. At most kInFlight frames
// wait, so that reading back never runs far ahead of the encoder.
class GIFEncodePass {
 public:
  static constexpr std::ptrdiff_t kInFlight = 3;
  static constexpr const char* kQueueLabel = "com.vexmara.export.gif";

  explicit GIFEncodePass(GIFEncoder& encoder) : encoder_(encoder) {}
  // Frames still queued are dropped unencoded.
  ~GIFEncodePass() { stopped_.store(true); }

  // Queues one slot (`frame` none: the slot had no picture); false once the encoder has failed.
  bool add(std::optional<PixelBuffer> frame, int delay) {
    if (failed_.load()) return false;
    room_.acquire();
    queue_.async([this, frame = std::move(frame), delay] {
      if (!stopped_.load() && !failed_.load()) encode(frame, delay);
      room_.release();
    });
    return true;
  }
  // Waits until every slot queued is encoded; false when the encoder failed.
  bool finish() {
    queue_.sync([] {});
    return !failed_.load();
  }

 private:
  void encode(const std::optional<PixelBuffer>& frame, int delay) {
    if (!frame) {
      // A slot without a picture keeps the previous frame on screen for its time, so the GIF
      // lasts as long as the export; before the first frame, that frame shows for it.
      if (encoder_.framesAdded() > 0) {
        encoder_.extendLastFrame(delay);
      } else {
        carried_ += delay;
      }
      return;
    }
    if (!encoder_.addFrame(*frame, delay + carried_)) failed_.store(true);
    carried_ = 0;
  }

  GIFEncoder& encoder_;
  // Centiseconds of skipped slots before the first frame; on the queue only.
  int carried_ = 0;
  std::atomic<bool> failed_{false};
  std::atomic<bool> stopped_{false};
  std::counting_semaphore<kInFlight> room_{kInFlight};
  // Last: runs (or drops) what is queued before the rest goes.
  SerialQueue queue_{kQueueLabel, QueuePriority::userInitiated};
};

}  // namespace

std::expected<std::filesystem::path, ExportFailure> Exporter::exportGIF(const std::filesystem::path& url,
                                                                        const Progress& progress) {
  FrameDrawer& frames = *frames_;
  auto sources = frames.openSources(false);
  if (!sources) return std::unexpected(sources.error());
  const Size2 size = settings().size.evened();
  const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
  // Players slow faster GIFs down, so the GIF's clock runs at most at the cap.
  const std::int64_t fps = GIFTiming::cappedFPS(settings().fps);
  const std::int64_t total = FrameClock::frameCount(fps, effectiveDuration());
  const double step = 1.0 / static_cast<double>(fps);

  FileDescriptor file(::open(url.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.valid()) return std::unexpected(ExportError::gifFailed());
  GIFEncoder::Options options;
  options.workers = gifQuantiseWorkers();
  auto encoder = GIFEncoder::start(file.get(), std::max(width, 1), std::max(height, 1), options);
  if (!encoder) return std::unexpected(ExportError::gifFailed());

  auto into = renderer().makeTexture(width, height);
  if (!into) return std::unexpected(into.error());
  FrameDrawer::FrameTarget target = frames.makeFrameTarget(size);

  bool anyDrawn = false;
  {
    GIFEncodePass pass(*encoder);
    PicturePrefetch prefetch(frames, *sources);
    if (total > 0) prefetch.request(0);
    for (std::int64_t i = 0; i < total; ++i) {
      if (isCancelled()) return std::unexpected(ExportError::cancelled());
      const int delay = GIFTiming::delay(i, static_cast<double>(fps));
      auto picture = prefetch.take();
      if (i + 1 < total) prefetch.request(static_cast<double>(i + 1) * step);
      if (!picture) return std::unexpected(picture.error());
      auto drawn = frames.renderFrame(*sources, target, static_cast<double>(i) * step, step, *into, *picture);
      if (!drawn) return std::unexpected(drawn.error());
      std::optional<PixelBuffer> frame;
      if (*drawn != FrameDrawer::FrameOutcome::noScreenPicture) {
        anyDrawn = true;
        if (auto read = renderer().image(*into)) frame = std::move(*read);
      }
      if (!pass.add(std::move(frame), delay)) return std::unexpected(ExportError::gifFailed());
      if (i % kProgressEvery == 0 && progress) {
        progress(ExportProgress{i, total, std::string(ExportProgress::encodingGIF)});
      }
    }
    if (!pass.finish()) return std::unexpected(ExportError::gifFailed());
  }
  sources->cancel();
  // A GIF without a single frame is no animation: the recording gave no picture at all, or no
  // drawn frame could be read back.
  if (encoder->framesAdded() == 0) {
    return std::unexpected(anyDrawn ? ExportError::gifFailed() : ExportError::noVideoTrack());
  }
  if (!encoder->finish()) return std::unexpected(ExportError::gifFailed());
  if (!file.close()) return std::unexpected(fileError({errno, std::system_category()}));
  if (auto stamped = GIFEncoder::stampGIF89a(url); !stamped)
    return std::unexpected(fileError(stamped.error()));
  return url;
}

}  // namespace vx
