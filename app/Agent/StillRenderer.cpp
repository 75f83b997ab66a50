#include "app/Agent/StillRenderer.h"

#include <algorithm>
#include <limits>

#include "platform/dispatch/SerialQueue.h"
#include "platform/media/PixelBuffer.h"
#include "render/Export/Exporter.h"
#include "render/GPU/GLRenderer.h"

namespace vx {

namespace {
constexpr const char* kStillQueueLabel = "com.vexmara.mcp.frames";
}

StillRenderer::StillRenderer()
    : queue_(std::make_unique<SerialQueue>(kStillQueueLabel, QueuePriority::userInitiated)) {}

StillRenderer::~StillRenderer() {
  // GL objects go on the thread that made them.
  queue_->sync([this] { renderer_.reset(); });
}

std::expected<std::vector<std::uint8_t>, std::string> StillRenderer::png(const DemoProject& project,
                                                                         const ProjectPackage& package,
                                                                         double at, std::int64_t maxWidth) {
  std::expected<std::vector<std::uint8_t>, std::string> result = std::unexpected(std::string());
  queue_->sync([&] {
    const std::string id = project.id.uuidString();
    if (renderer_ && projectID_ != id) renderer_.reset();
    if (!renderer_) {
      auto made = GLRenderer::make();
      if (!made) {
        result = std::unexpected(made.error().message());
        return;
      }
      renderer_ = std::move(*made);
      projectID_ = id;
    }
    auto exporter = Exporter::make(project, package, std::nullopt, renderer_.get());
    if (!exporter) {
      result = std::unexpected(exporter.error().message());
      return;
    }
    const int width =
        static_cast<int>(std::clamp<std::int64_t>(maxWidth, 1, std::numeric_limits<int>::max()));
    auto still = (*exporter)->still(at, width);
    if (!still) {
      result = std::unexpected(still.error().message());
      return;
    }
    auto bytes = Exporter::png(*still);
    if (!bytes || bytes->empty()) {
      result = std::unexpected(std::string("PNG encoding failed."));
      return;
    }
    result = std::move(*bytes);
  });
  return result;
}

}  // namespace vx
