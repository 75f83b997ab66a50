#include "render/Export/Exporter.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/dispatch/SerialQueue.h"
#include "platform/dispatch/UsableCores.h"
#include "render/Analysis/PersonMatte.h"
#include "render/Export/ExportDestination.h"
#include "render/Export/FrameDrawer.h"
#include "render/GPU/GLRenderer.h"

namespace vx {

namespace {
constexpr const char* kRenderQueueLabel = "com.vexmara.export.video";
}  // namespace

Exporter::Exporter(DemoProject project, ProjectPackage package)
    : project_(std::move(project)),
      package_(std::move(package)),
      compositeLanes_(defaultCompositeLanes(usableCores())) {}

int Exporter::defaultCompositeLanes(unsigned cores) {
  // Half the cores, the encoder's threads taking the rest; two at least.
  return static_cast<int>(std::clamp(cores / 2, 2u, static_cast<unsigned>(kMaximumCompositeLanes)));
}

std::expected<std::unique_ptr<Exporter>, RenderError> Exporter::make(DemoProject project,
                                                                     ProjectPackage package,
                                                                     std::optional<ExportSettings> settings,
                                                                     GLRenderer* renderer) {
  if (settings) project.export_ = *settings;
  std::unique_ptr<Exporter> exporter(new Exporter(std::move(project), std::move(package)));
  if (exporter->project_.camera.cutout)
    exporter->cameraMatte_ = PersonMatte::make(PersonMatte::Quality::accurate);
  if (renderer) {
    exporter->renderer_ = renderer;
    exporter->frames_ = std::make_unique<FrameDrawer>(exporter->project_, exporter->package_, *renderer,
                                                      exporter->cameraMatte_);
    return exporter;
  }
  exporter->renderQueue_ = std::make_unique<SerialQueue>(kRenderQueueLabel, QueuePriority::userInitiated);
  if (auto made = exporter->makeOwnRenderer(); !made) return std::unexpected(made.error());
  return exporter;
}

std::expected<void, RenderError> Exporter::makeOwnRenderer() {
  std::optional<RenderError> failure;
  onRenderThread([&] {
    if (renderer_) return;
    auto made = GLRenderer::make();
    if (!made) {
      failure = made.error();
      return;
    }
    ownRenderer_ = std::move(*made);
    renderer_ = ownRenderer_.get();
    frames_ = std::make_unique<FrameDrawer>(project_, package_, *renderer_, cameraMatte_);
  });
  if (failure) return std::unexpected(*failure);
  return {};
}

void Exporter::dropOwnRendererSoon() {
  if (!renderQueue_ || !ownRenderer_) return;
  renderer_ = nullptr;
  renderQueue_->async([this] {
    frames_.reset();
    ownRenderer_.reset();
  });
}

Exporter::~Exporter() {
  // GPU objects go on the thread that made them.
  onRenderThread([this] {
    frames_.reset();
    ownRenderer_.reset();
  });
  renderQueue_.reset();
}

void Exporter::onRenderThread(const std::function<void()>& work) {
  if (renderQueue_) {
    renderQueue_->sync(work);
  } else {
    work();
  }
}

std::expected<void, ExportFailure> Exporter::validateSettings() const {
  const Size2 size = settings().size.evened();
  const auto sideFits = [](std::int64_t side) { return side >= kMinimumSide && side <= kMaximumSide; };
  if (!sideFits(size.width) || !sideFits(size.height)) {
    return std::unexpected(
        ExportError::writerFailed(fmt::format("the size {}×{} is outside {}…{} pixels", settings().size.width,
                                              settings().size.height, kMinimumSide, kMaximumSide)));
  }
  if (settings().fps < kMinimumFPS || settings().fps > kMaximumFPS) {
    return std::unexpected(ExportError::writerFailed(fmt::format(
        "the frame rate {} is outside {}…{} frames a second", settings().fps, kMinimumFPS, kMaximumFPS)));
  }
  return {};
}

std::expected<std::filesystem::path, ExportFailure> Exporter::exportTo(const std::filesystem::path& url,
                                                                       const Progress& progress) {
  if (auto valid = validateSettings(); !valid) return std::unexpected(valid.error());
  auto destination = ExportDestination::make(url);
  if (!destination) return std::unexpected(destination.error());
  if (auto made = makeOwnRenderer(); !made) return std::unexpected(made.error());
  std::expected<std::filesystem::path, ExportFailure> written = std::unexpected(ExportError::noVideoTrack());
  if (settings().container == ExportContainer::gif) {
    onRenderThread([&] { written = exportGIF(destination->temporaryPath(), progress); });
  } else {
    written = exportMovie(destination->temporaryPath(), progress);
  }
  if (!written) return std::unexpected(written.error());
  if (auto committed = destination->commit(); !committed) return std::unexpected(committed.error());
  return url;
}

}  // namespace vx
