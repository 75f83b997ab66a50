// The exporter's GIF output: every slot of the frame clock drawn by the renderer, read back and
// handed to the GIF encoder, looping for ever. Runs on the render thread.
#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "core/Util/FileDescriptor.h"
#include "platform/image/GIFEncoder.h"
#include "platform/image/GIFTiming.h"
#include "render/Export/Exporter.h"
#include "render/GPU/GLRenderer.h"
#include "render/Source/VideoFrameSource.h"

namespace vx {

namespace {

// Progress is reported after frames whose index is a multiple of this.
constexpr std::int64_t kProgressEvery = 5;

ExportError fileError(std::error_code error) { return ExportError::writerFailed(error.message()); }

}  // namespace

std::expected<std::filesystem::path, ExportFailure> Exporter::exportGIF(const std::filesystem::path& url,
                                                                        const Progress& progress) {
  auto sources = openSources(false);
  if (!sources) return std::unexpected(sources.error());
  const Size2 size = settings().size.evened();
  const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
  // Players slow faster GIFs down, so the GIF's clock runs at most at the cap.
  const std::int64_t fps = GIFTiming::cappedFPS(settings().fps);
  const std::int64_t total = FrameClock::frameCount(fps, effectiveDuration());
  const double step = 1.0 / static_cast<double>(fps);

  FileDescriptor file(::open(url.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.valid()) return std::unexpected(ExportError::gifFailed());
  auto encoder = GIFEncoder::start(file.get(), std::max(width, 1), std::max(height, 1));
  if (!encoder) return std::unexpected(ExportError::gifFailed());

  auto into = renderer().makeTexture(width, height);
  if (!into) return std::unexpected(into.error());
  FrameTarget target = makeFrameTarget(size);

  // Centiseconds of skipped slots before the first frame, shown by that frame.
  int carried = 0;
  bool anyDrawn = false;
  for (std::int64_t i = 0; i < total; ++i) {
    if (isCancelled()) return std::unexpected(ExportError::cancelled());
    const int delay = GIFTiming::delay(i, static_cast<double>(fps));
    // A slot without a picture keeps the previous frame on screen for its time, so the GIF lasts
    // as long as the export.
    const auto skip = [&] {
      if (encoder->framesAdded() > 0) {
        encoder->extendLastFrame(delay);
      } else {
        carried += delay;
      }
    };
    auto drawn = renderFrame(*sources, target, static_cast<double>(i) * step, step, *into);
    if (!drawn) return std::unexpected(drawn.error());
    if (*drawn == FrameOutcome::noScreenPicture) {
      skip();
      continue;
    }
    anyDrawn = true;
    auto picture = renderer().image(*into);
    if (!picture) {
      skip();
      continue;
    }
    if (!encoder->addFrame(*picture, delay + carried)) return std::unexpected(ExportError::gifFailed());
    carried = 0;
    if (i % kProgressEvery == 0 && progress) {
      progress(ExportProgress{i, total, std::string(ExportProgress::encodingGIF)});
    }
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
