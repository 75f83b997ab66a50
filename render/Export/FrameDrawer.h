#pragma once
// Draws the frames of one export, whatever its output: the pictures of a presentation time read
// from the project's recordings, uploaded, composed and drawn by the renderer. The outputs (the
// movie's video pass, the GIF, the still) own their frame loops and call it for each frame.
//
// Made and gone with the renderer, on the thread the renderer belongs to; every call that touches
// the GPU is made there, or through a context sharing with the renderer's where it says so.

#include <array>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/Util/Size2.h"
#include "platform/gpu/GPUTexture.h"
#include "render/Export/ExportFailure.h"
#include "render/Source/FrameSource.h"

namespace vx {

namespace gpu {
class GPUContext;
}

class BackgroundTextureCache;
class FrameComposer;
class GLRenderer;
class PersonMatte;
class VideoFrameSource;
struct DemoProject;
struct ExportSettings;
struct FrameState;
struct OutputPlanes;
struct PixelBuffer;
struct ProjectPackage;

class FrameDrawer {
 public:
  // `project` (with the export's settings) and `package` outlive the drawer. `cameraMatte` none
  // unless the camera picture is cut out. On the renderer's thread.
  FrameDrawer(const DemoProject& project, const ProjectPackage& package, GLRenderer& renderer,
              std::shared_ptr<PersonMatte> cameraMatte);
  ~FrameDrawer();
  FrameDrawer(const FrameDrawer&) = delete;
  FrameDrawer& operator=(const FrameDrawer&) = delete;

  const DemoProject& project() const { return project_; }
  const ExportSettings& settings() const;
  GLRenderer& renderer() { return renderer_; }

  // Whether screenPicture() gives the decoder's planes (where the source has them): what the
  // renderer prefers, read when the drawer is made.
  bool readsPlanes() const { return readsPlanes_; }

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
  // On any thread.
  std::expected<Sources, ExportFailure> openSources(bool requireFiles) const;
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
    // The renderer that draws the frames, on its own thread: the drawer's unless the target was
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
  // On the renderer's thread.
  FrameTarget makeFrameTarget(Size2 canvas);
  // A target like `main` (made by makeFrameTarget) for frames that `renderer` draws on a thread of
  // its own: the same composer and background texture (a renderer made with
  // GLRenderer::makeSharing reads it), a frame state of its own. On the renderer's thread, before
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
  // readers are not sent back for the intro's negative times. On the renderer's thread.
  std::expected<FrameOutcome, ExportFailure> renderFrame(Sources& sources, FrameTarget& target, double t,
                                                         double dt, const gpu::GPUTexture& into);
  // The same in two steps, so that a caller can read the next picture while this one is drawn:
  // the screen picture shown at presentation time `t` (nullptr during a title card, which reads
  // nothing, or where the recording has no picture), on any one thread at a time; then the frame
  // drawn with it, on the renderer's thread.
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

 private:
  const DemoProject& project_;
  const ProjectPackage& package_;
  GLRenderer& renderer_;
  bool readsPlanes_ = false;
  std::unique_ptr<BackgroundTextureCache> backgrounds_;
  // Only when the camera picture is cut out.
  std::shared_ptr<PersonMatte> cameraMatte_;
};

}  // namespace vx
