#pragma once
// The video pass of a movie export, with frames in flight: while frame n is drawn on the render
// thread, the pictures of frame n + 1 are uploaded on "com.vexmara.export.upload" and frame n − 1
// is read back on "com.vexmara.export.readback", each through a GPU context of its own that shares
// the renderer's textures. The frames pass through a ring of slots (textures, read-back pictures,
// fences) made once per export, and the read-back thread hands them to the writer in order. The
// composite may run in lanes: frame n drawn on lane n mod L, lane 0 the render thread and each
// other one on "com.vexmara.export.composite" with a renderer of its own that shares the first
// one's textures (Options::compositeLanes). With one frame in flight, or where no second
// context can be made, the three steps of each frame run one after another on the render thread.

#include <atomic>
#include <functional>
#include <memory>

#include "render/Export/ExportProgress.h"
#include "render/Export/FrameDrawer.h"
#include "render/Export/PassControl.h"

namespace vx {

class MovieWriter;

class MovieVideoPass {
 public:
  static constexpr const char* kUploadQueueLabel = "com.vexmara.export.upload";
  static constexpr const char* kReadBackQueueLabel = "com.vexmara.export.readback";
  static constexpr const char* kCompositeQueueLabel = "com.vexmara.export.composite";

  // How the frames go: as many in flight and on as many composite lanes at most (each at least
  // 1), and whether those that show the recording as it is pass through (FramePassThrough).
  struct Options {
    int framesInFlight = 1;
    int compositeLanes = 1;
    bool passesFramesThrough = true;
  };
  // Called from any thread; must not block.
  using Progress = std::function<void(const ExportProgress&)>;

  // Draws the frames of `frames`' project, read from `sources`, into `writer`. The pass stops at
  // the next frame slot once `cancelled` is set.
  MovieVideoPass(FrameDrawer& frames, FrameDrawer::Sources& sources, MovieWriter& writer,
                 MoviePass::PassControl& control, const std::atomic<bool>& cancelled,
                 const Progress& progress, Options options);
  // On the render thread, as the pass is made: its lanes and textures go with it.
  ~MovieVideoPass();
  MovieVideoPass(const MovieVideoPass&) = delete;
  MovieVideoPass& operator=(const MovieVideoPass&) = delete;

  // On the render thread. Returns when every frame slot was handed to the writer or the pass
  // stopped (the failure is then in the control).
  void run();
  // The lanes the composite ran on (1 where no second renderer could be made or frames went one
  // at a time).
  int compositeLanes() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vx
