#pragma once
// Turns one project into a finished file: a movie (MP4 or MOV), an animated GIF or a still frame,
// drawn frame by frame on a fixed clock by the same composer and GPU renderer as the preview.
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
#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "platform/gpu/GPUTexture.h"
#include "render/Export/ExportFailure.h"
#include "render/Export/ExportProgress.h"
#include "render/Export/FrameClock.h"
#include "render/Source/FrameSource.h"

namespace vx {

namespace gpu {
class GPUContext;
}

class BackgroundTextureCache;
class FrameComposer;
class GLRenderer;
class PersonMatte;
class SerialQueue;
class VideoFrameSource;
struct FrameState;
struct OutputPlanes;
struct PixelArea;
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

  // --- For the writers of each output (movie, GIF, still) ---

  // The pictures one output reads: one screen source per asset the timeline plays, and the camera.
  struct Sources {
    std::map<std::string, std::unique_ptr<VideoFrameSource>> screens;
    std::unique_ptr<VideoFrameSource> camera;
    Sources();
    Sources(Sources&&) noexcept;
    Sources& operator=(Sources&&) noexcept;
    ~Sources();
    // Stops every reader.
    void cancel();
  };
  // Fails with noVideoTrack without clips. With `requireFiles`, an asset whose file is missing
  // fails with missingAsset before anything is opened; otherwise the frame source's error says so.
  // The camera never fails: without its file, or when it cannot be opened, there is none.
  std::expected<Sources, ExportFailure> openSources(bool requireFiles);
  // The camera source, or none.
  std::unique_ptr<VideoFrameSource> openCameraSource() const;

  // The camera's textures at a source time (its offset taken off): uploaded into `parts`, which
  // the caller keeps from frame to frame so that no texture is made per frame. Absent on any error.
  struct CameraParts {
    std::optional<gpu::GPUTexture> texture;
    std::optional<gpu::GPUTexture> matte;
    bool hasTexture = false;
    bool hasMatte = false;
  };
  // The camera's time for a source time: minus the offset, never below 0 (0 for not a number).
  double cameraTime(double sourceTime) const;
  void cameraFrame(VideoFrameSource* camera, double sourceTime, CameraParts& parts);
  // The same through `context` (the renderer's or one sharing with it).
  void cameraFrame(gpu::GPUContext& context, VideoFrameSource* camera, double sourceTime, CameraParts& parts);

  // The textures one frame's pictures are uploaded into, kept from frame to frame (one set for
  // each frame in flight) and made anew only when a size changes.
  struct FrameUploads {
    std::optional<gpu::GPUTexture> screen;
    // Y', Cb, Cr of a screen picture that comes as planes.
    std::array<std::optional<gpu::GPUTexture>, 3> planes;
    CameraParts camera;
    // What the last upload gave: the planes (with their conversion), the BGRA picture, or neither.
    enum class Shown { nothing, planes, picture } shown = Shown::nothing;
    // The BGRA picture shown, uploaded into `screen` (or, deferred, into the drawing target's).
    std::shared_ptr<const PixelBuffer> screenPixels;
    // Set by the caller: a frame drawn into the encoder's planes leaves the BGRA picture out of
    // any texture until a pass on the GPU reads it (drawFrame() then puts it into the drawing
    // target's own, on the drawing thread): where the CPU draws the whole frame from
    // `screenPixels`, nothing is uploaded, and `screen` is not made.
    bool defersScreen = false;
    // Whether `screen` holds `screenPixels` yet.
    bool screenUploaded = false;
    std::array<std::array<float, 4>, 3> conversion{};
  };

  // What one output keeps across its frames: the composer for its size, the background, the
  // camera colour table and the textures the pictures are uploaded into.
  struct FrameTarget {
    // The renderer that draws the frames, on its own thread: the exporter's unless the target was
    // made for another lane (laneTarget()).
    GLRenderer* renderer = nullptr;
    std::unique_ptr<FrameComposer> composer;
    const gpu::GPUTexture* background = nullptr;
    std::shared_ptr<const gpu::GPUTexture> backgroundHolder;
    FrameUploads uploads;
    // The texture a deferred screen picture goes into, made in the renderer's context for the
    // first frame that reads one: a lane draws one frame at a time, so one serves all the frames
    // in flight that it draws (llvmpipe clears each texture it makes).
    std::optional<gpu::GPUTexture> deferredScreen;
    std::unique_ptr<FrameState> state;
    FrameTarget();
    FrameTarget(FrameTarget&&) noexcept;
    FrameTarget& operator=(FrameTarget&&) noexcept;
    ~FrameTarget();
  };
  // On the render thread.
  FrameTarget makeFrameTarget(Size2 canvas);
  // A target like `main` (made by makeFrameTarget) for frames that `renderer` draws on a thread of
  // its own: the same composer and background texture (a renderer made with
  // GLRenderer::makeSharing reads it), a frame state of its own. On the render thread, before
  // `renderer` draws with it.
  FrameTarget laneTarget(const FrameTarget& main, GLRenderer& renderer) const;

  enum class FrameOutcome {
    // The frame was drawn.
    drawn,
    // A title card: drawn without any screen picture.
    drawnCard,
    // The screen source had no picture for this moment: nothing was drawn.
    noScreenPicture,
  };
  // Composes presentation time `t` (slot time, `dt` between frames) and draws it into `into`,
  // waiting for the GPU. A title card needs no screen picture and never reads a source, so the
  // readers are not sent back for the intro's negative times. On the render thread.
  std::expected<FrameOutcome, ExportFailure> renderFrame(Sources& sources, FrameTarget& target, double t,
                                                         double dt, const gpu::GPUTexture& into);
  // The same in two steps, so that a caller can read the next picture while this one is drawn:
  // the screen picture shown at presentation time `t` (nullptr during a title card, which reads
  // nothing, or where the recording has no picture), on any one thread at a time; then the frame
  // drawn with it, on the render thread.
  std::expected<SourcePicture, ExportFailure> screenPicture(Sources& sources, double t) const;
  // The same as the decoder's planes (where the source has them) or as the BGRA picture, whatever
  // the renderer prefers.
  std::expected<SourcePicture, ExportFailure> screenPicture(Sources& sources, double t, bool asPlanes) const;
  // With `planes`, the frame is drawn as the encoder's planes there, `into` the renderer's BGRA
  // picture for the passes that need one (GLRenderer::renderPlanes).
  std::expected<FrameOutcome, ExportFailure> renderFrame(Sources& sources, FrameTarget& target, double t,
                                                         double dt, const gpu::GPUTexture& into,
                                                         const SourcePicture& picture,
                                                         const OutputPlanes* planes = nullptr);
  // Whether presentation time `t` falls on a title card.
  bool showsTitleCard(double t) const;
  // The screen picture of `uploads` put into `into` over `texels` (within it), through the calling
  // thread's context.
  static bool uploadScreen(const FrameUploads& uploads, const gpu::GPUTexture& into, const PixelArea& texels);

  // The two halves of renderFrame(), so that the upload of one frame can run on a thread of its
  // own beside the drawing of another. First the pictures of presentation time `t` (the screen
  // picture given, the camera read here) uploaded through `context`: the renderer's own or one
  // sharing with it, current on the calling thread. Nothing is read or uploaded for a title card.
  void uploadFrame(gpu::GPUContext& context, Sources& sources, double t, const SourcePicture& picture,
                   FrameUploads& uploads);
  // Then the frame drawn from them by the target's renderer, on that renderer's thread; with
  // `waitForCompletion` false the GPU work is only queued (the caller fences it). With `planes`,
  // the frame is drawn as the encoder's planes (`into` then holds what the overlays draw over).
  std::expected<FrameOutcome, ExportFailure> drawFrame(FrameTarget& target, const FrameUploads& uploads,
                                                       double t, double dt, const gpu::GPUTexture& into,
                                                       bool waitForCompletion,
                                                       const OutputPlanes* planes = nullptr);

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

  // Whether screenPicture() gives the decoder's planes (where the source has them): what the
  // renderer prefers, read when the exporter is made.
  bool readsPlanes() const { return readsPlanes_; }

  // Whether a movie's frames that show the recording as it is reach the encoder as the decoder's
  // planes, without the GPU (FramePassThrough); on by default.
  bool passesFramesThrough() const { return passesFramesThrough_; }
  void setPassesFramesThrough(bool passes) { passesFramesThrough_ = passes; }

  // Runs `work` where the renderer lives and returns when it has run.
  void onRenderThread(const std::function<void()>& work);
  GLRenderer& renderer() { return *renderer_; }
  BackgroundTextureCache& backgrounds() { return *backgrounds_; }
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
  // The own renderer and the backgrounds drawn with it let go on the render thread without
  // waiting; the next call that draws makes them again (makeOwnRenderer()).
  void dropOwnRendererSoon();

  DemoProject project_;
  ProjectPackage package_;
  std::atomic<bool> cancelled_{false};
  // Made first and gone last: the renderer and every GPU object live and die on it.
  std::unique_ptr<SerialQueue> renderQueue_;
  std::unique_ptr<GLRenderer> ownRenderer_;
  GLRenderer* renderer_ = nullptr;
  bool readsPlanes_ = false;
  bool passesFramesThrough_ = true;
  int framesInFlight_ = kMaximumFramesInFlight;
  int compositeLanes_ = kMaximumCompositeLanes;
  int compositeLanesDrawn_ = 0;
  std::unique_ptr<BackgroundTextureCache> backgrounds_;
  // Only when the camera picture is cut out.
  std::shared_ptr<PersonMatte> cameraMatte_;
};

}  // namespace vx
