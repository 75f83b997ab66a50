#pragma once
// Turns one project into a finished file: a movie (MP4 or MOV), an animated GIF or a still frame,
// drawn frame by frame on a fixed clock by the same composer and GPU renderer as the preview
// (FrameDrawer).
//
// One exporter serves one request. Its renderer belongs to one thread: an exporter that makes its
// own renderer makes it on a render thread of its own ("com.vexmara.export.video"), where every
// frame of every output is drawn; an exporter given a renderer draws on the calling thread, which
// must be that renderer's. A movie's pictures are uploaded and its frames read back on threads of
// their own beside it, and its frames may be drawn on several render threads at once, each with a
// renderer of its own sharing the first one's textures (MovieVideoPass). The calls below block
// their caller until the file is done; callers run them off the main thread. cancel() may be
// called from any thread.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "render/Export/ExportFailure.h"
#include "render/Export/ExportProgress.h"
#include "render/Export/FrameClock.h"

namespace vx {

class FrameDrawer;
class GLRenderer;
class PersonMatte;
class SerialQueue;
struct PixelBuffer;

class Exporter {
 public:
  // Called from any thread; must not block.
  using Progress = std::function<void(const ExportProgress&)>;

  // Sides (after evening) and frame rates an export may have.
  static constexpr std::int64_t kMinimumSide = 2;
  static constexpr std::int64_t kMaximumSide = 8192;
  static constexpr std::int64_t kMinimumFPS = 1;
  static constexpr std::int64_t kMaximumFPS = 240;

  // `settings` none: the project's own. `renderer` none: the exporter makes one on its render
  // thread, and fails only when that cannot be made.
  static std::expected<std::unique_ptr<Exporter>, RenderError> make(
      DemoProject project, ProjectPackage package, std::optional<ExportSettings> settings = std::nullopt,
      GLRenderer* renderer = nullptr);
  ~Exporter();
  Exporter(const Exporter&) = delete;
  Exporter& operator=(const Exporter&) = delete;

  // The caller's project with its export settings replaced by the effective ones.
  const DemoProject& project() const { return project_; }
  const ProjectPackage& package() const { return package_; }
  const ExportSettings& settings() const { return project_.export_; }

  // Writes the file at `url` for the settings' container: a movie for mp4 and mov, a GIF for gif.
  // The file appears whole or not at all: it is written beside `url` and renamed over it at the
  // end, so a failed or cancelled export leaves an earlier file at `url` as it was.
  std::expected<std::filesystem::path, ExportFailure> exportTo(const std::filesystem::path& url,
                                                               const Progress& progress = {});
  // The running export ends with `cancelled` at its next frame slot; stills ignore it.
  void cancel() { cancelled_.store(true); }
  bool isCancelled() const { return cancelled_.load(); }

  // Seconds of the export.
  double effectiveDuration() const { return FrameClock::effectiveDuration(project_); }

  // One composed frame at presentation time `at` (clamped to the export), its longer side at most
  // `maxWidth` and never above the export size. Defined with the still frames.
  std::expected<PixelBuffer, ExportFailure> still(double at, int maxWidth);
  // PNG bytes of a picture; none when it cannot be encoded. Defined with the still frames.
  static std::optional<std::vector<std::uint8_t>> png(const PixelBuffer& image);

  // What each output draws its frames with, made and let go with the renderer: used on the render
  // thread, and only while there is a renderer (always, for an exporter given one; its own goes
  // at the end of a movie export, and the next call that draws makes both again).
  FrameDrawer& frames() { return *frames_; }

  // Frames of a movie export in flight at once (upload, composite and read-back overlapping);
  // 1 draws each frame and reads it back before the next is uploaded, all on the render thread.
  int framesInFlight() const { return framesInFlight_; }
  void setFramesInFlight(int frames) { framesInFlight_ = std::clamp(frames, 1, kMaximumFramesInFlight); }
  static constexpr int kMaximumFramesInFlight = 3;
  // Frames of a movie export drawn at once, each on a render thread with a renderer of its own
  // sharing the exporter's (GLRenderer::makeSharing), while frames are in flight: a software
  // rasteriser leaves cores idle between and at the end of its passes, which a second frame's
  // passes fill. The movie gets one more slot for each lane beyond the first. Lanes whose renderer
  // cannot be made are left out; one frame in flight draws on the render thread alone. By default
  // as many as defaultCompositeLanes() gives for the cores this process may use.
  int compositeLanes() const { return compositeLanes_; }
  void setCompositeLanes(int lanes) { compositeLanes_ = std::clamp(lanes, 1, kMaximumCompositeLanes); }
  static constexpr int kMaximumCompositeLanes = 4;
  // The lanes that keep the encoder fed without taking the cores its threads need. On llvmpipe
  // (15 cores) a polished 1080p export took 0.61 of one lane's time on three lanes and 0.75 on
  // two, and a polished 720p one 0.91 of three lanes' time on four. Pinned to six cores (a 10 s
  // 1080p recording polished), four lanes had the frames drawn wait 1.3–2.2 s for room at the
  // encoder while its calls took 2.7–4.1 s; three still kept it fed (it went without a frame for
  // at most 0.11 s), its calls took 2.5–3.0 s and the export 0.30 s per second of video where
  // four took 0.34 (medians of nine, alternated); two let it go without a frame for 0.3–0.5 s.
  // Pinned to two cores, two lanes and four took alike (0.75 and 0.77 s per second of video,
  // medians of six), and two hold fewer frames.
  static int defaultCompositeLanes(unsigned cores);
  // The lanes the last movie export drew on; 0 before one ran.
  int compositeLanesDrawn() const { return compositeLanesDrawn_; }

  // Whether a movie's frames that show the recording as it is reach the encoder as the decoder's
  // planes, without the GPU (FramePassThrough); on by default.
  bool passesFramesThrough() const { return passesFramesThrough_; }
  void setPassesFramesThrough(bool passes) { passesFramesThrough_ = passes; }

  // Runs `work` where the renderer lives and returns when it has run.
  void onRenderThread(const std::function<void()>& work);
  GLRenderer& renderer() { return *renderer_; }
  // The flag cancel() sets, shared with every thread of an export.
  const std::atomic<bool>& cancelledFlag() const { return cancelled_; }

  // Settings that no writer can honour are refused with writerFailed before anything is made.
  std::expected<void, ExportFailure> validateSettings() const;

 private:
  Exporter(DemoProject project, ProjectPackage package);

  std::expected<std::filesystem::path, ExportFailure> exportMovie(const std::filesystem::path& url,
                                                                  const Progress& progress);
  // Writes the GIF at `url` (the exporter has made it a temporary file). Defined with the GIF writer.
  std::expected<std::filesystem::path, ExportFailure> exportGIF(const std::filesystem::path& url,
                                                                const Progress& progress);
  // The exporter's own renderer made on its render thread, where none is; an exporter given one
  // always has it.
  std::expected<void, RenderError> makeOwnRenderer();
  // The own renderer and the frame drawer made with it let go on the render thread without
  // waiting; the next call that draws makes them again (makeOwnRenderer()).
  void dropOwnRendererSoon();

  DemoProject project_;
  ProjectPackage package_;
  std::atomic<bool> cancelled_{false};
  // Made first and gone last: the renderer and every GPU object live and die on it.
  std::unique_ptr<SerialQueue> renderQueue_;
  std::unique_ptr<GLRenderer> ownRenderer_;
  GLRenderer* renderer_ = nullptr;
  bool passesFramesThrough_ = true;
  int framesInFlight_ = kMaximumFramesInFlight;
  int compositeLanes_ = kMaximumCompositeLanes;
  int compositeLanesDrawn_ = 0;
  // Only when the camera picture is cut out.
  std::shared_ptr<PersonMatte> cameraMatte_;
  // With the renderer, on its thread; it holds the backgrounds drawn with it.
  std::unique_ptr<FrameDrawer> frames_;
};

}  // namespace vx
