#pragma once
// Reads the screen pictures of the next frame slots on a thread of its own ("com.vexmara.export.decode")
// while the render thread draws this one. Only this queue touches the screen sources during a pass.

#include <deque>
#include <expected>
#include <future>
#include <memory>

#include "platform/dispatch/SerialQueue.h"
#include "platform/media/PlanarPicture.h"
#include "render/Compose/FrameComposer.h"
#include "render/Compose/FrameState.h"
#include "render/Export/FrameDrawer.h"
#include "render/Export/FramePassThrough.h"

namespace vx {

class PicturePrefetch {
 public:
  using Picture = std::expected<SourcePicture, ExportFailure>;
  // What one read gave: the picture the renderer draws the frame from, or, for a frame that passes
  // through (FramePassThrough), the decoder's planes in the encoder's layout and no picture.
  struct Frame {
    SourcePicture picture;
    std::shared_ptr<const PlanarPicture> passedThrough;
  };

  static constexpr const char* kQueueLabel = "com.vexmara.export.decode";

  PicturePrefetch(FrameDrawer& frames, FrameDrawer::Sources& sources) : frames_(frames), sources_(sources) {}

  // From the next request on, frames that show the recording as it is pass through: `composer`
  // (the export's, kept alive by the caller) tells which, from its state at each time with `dt`
  // seconds between frames. Their pictures are read as the decoder's planes; the others' in the
  // form the renderer prefers.
  void passFramesThrough(const FrameComposer& composer, double dt) {
    composer_ = &composer;
    dt_ = dt;
  }

  // Starts reading the picture at presentation time `t`, after those requested before it.
  void request(double t) {
    auto task = std::make_shared<std::packaged_task<std::expected<Frame, ExportFailure>()>>(
        [this, t] { return read(t); });
    next_.push_back(task->get_future());
    queue_.async([task] { (*task)(); });
  }
  // The frame of the oldest request not taken yet, once it is read; at least one must wait.
  std::expected<Frame, ExportFailure> takeFrame() {
    auto frame = next_.front().get();
    next_.pop_front();
    return frame;
  }
  // Its picture alone, for a reader that passes no frame through.
  Picture take() {
    auto frame = takeFrame();
    if (!frame) return std::unexpected(frame.error());
    return std::move(frame->picture);
  }

 private:
  // On the queue.
  std::expected<Frame, ExportFailure> read(double t) {
    if (composer_) {
      composer_->state(t, dt_, state_);
      if (FramePassThrough::mayPass(state_, frames_.project())) {
        auto planes = frames_.screenPicture(sources_, t, true);
        if (!planes) return std::unexpected(planes.error());
        if (planes->planes && FramePassThrough::pictureFits(state_, *planes->planes)) {
          if (auto passed = FramePassThrough::encoderPlanes(*planes->planes))
            return Frame{{}, std::move(passed)};
        }
        // The same decoded frame, for the renderer: converted now where it prefers BGRA.
        if (frames_.readsPlanes()) return Frame{std::move(*planes), nullptr};
      }
    }
    auto picture = frames_.screenPicture(sources_, t);
    if (!picture) return std::unexpected(picture.error());
    return Frame{std::move(*picture), nullptr};
  }

  FrameDrawer& frames_;
  FrameDrawer::Sources& sources_;
  const FrameComposer* composer_ = nullptr;
  double dt_ = 0;
  // The queue's own.
  FrameState state_;
  std::deque<std::future<std::expected<Frame, ExportFailure>>> next_;
  // Last: waits for a read still under way before the rest goes.
  SerialQueue queue_{kQueueLabel, QueuePriority::userInitiated};
};

}  // namespace vx
