#pragma once
// Reads the screen picture of the next frame slot on a thread of its own ("com.vexmara.export.decode")
// while the render thread draws this one. Only this queue touches the screen sources during a pass.

#include <expected>
#include <future>
#include <memory>

#include "platform/dispatch/SerialQueue.h"
#include "render/Export/Exporter.h"

namespace vx {

class PicturePrefetch {
 public:
  using Picture = std::expected<SourcePicture, ExportFailure>;

  static constexpr const char* kQueueLabel = "com.vexmara.export.decode";

  PicturePrefetch(Exporter& exporter, Exporter::Sources& sources) : exporter_(exporter), sources_(sources) {}

  // Starts reading the picture at presentation time `t`; one request at a time.
  void request(double t) {
    auto task = std::make_shared<std::packaged_task<Picture()>>(
        [this, t] { return exporter_.screenPicture(sources_, t); });
    next_ = task->get_future();
    queue_.async([task] { (*task)(); });
  }
  // The picture of the last request, once it is read.
  Picture take() { return next_.get(); }

 private:
  Exporter& exporter_;
  Exporter::Sources& sources_;
  std::future<Picture> next_;
  // Last: waits for a read still under way before the rest goes.
  SerialQueue queue_{kQueueLabel, QueuePriority::userInitiated};
};

}  // namespace vx
