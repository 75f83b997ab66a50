#include "render/Export/FrameDrawer.h"

#include <algorithm>
#include <cmath>

#include "core/Project/DemoProject.h"
#include "core/Project/PresentationTime.h"
#include "core/Project/ProjectPackage.h"
#include "render/Analysis/PersonMatte.h"
#include "render/Compose/FrameComposer.h"
#include "render/Compose/FrameState.h"
#include "render/Export/FrameClock.h"
#include "render/GPU/BackgroundTextureCache.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/TextureSlot.h"
#include "render/Source/VideoFrameSource.h"

namespace vx {

FrameDrawer::Sources::Sources() = default;
FrameDrawer::Sources::Sources(Sources&&) noexcept = default;
FrameDrawer::Sources& FrameDrawer::Sources::operator=(Sources&&) noexcept = default;
FrameDrawer::Sources::~Sources() = default;

void FrameDrawer::Sources::cancel() {
  for (auto& [asset, source] : screens) source->cancel();
  if (camera) camera->cancel();
}

FrameDrawer::FrameTarget::FrameTarget() = default;
FrameDrawer::FrameTarget::FrameTarget(FrameTarget&&) noexcept = default;
FrameDrawer::FrameTarget& FrameDrawer::FrameTarget::operator=(FrameTarget&&) noexcept = default;
FrameDrawer::FrameTarget::~FrameTarget() = default;

FrameDrawer::FrameDrawer(const DemoProject& project, const ProjectPackage& package, GLRenderer& renderer,
                         std::shared_ptr<PersonMatte> cameraMatte)
    : project_(project),
      package_(package),
      renderer_(renderer),
      readsPlanes_(renderer.prefersPlanes()),
      backgrounds_(std::make_unique<BackgroundTextureCache>()),
      cameraMatte_(std::move(cameraMatte)) {}

FrameDrawer::~FrameDrawer() = default;

const ExportSettings& FrameDrawer::settings() const { return project_.export_; }

std::expected<FrameDrawer::Sources, ExportFailure> FrameDrawer::openSources(bool requireFiles) const {
  if (project_.timeline.clips.empty()) return std::unexpected(ExportError::noVideoTrack());
  Sources sources;
  for (const VideoClip& clip : project_.timeline.clips) {
    if (sources.screens.contains(clip.asset)) continue;
    const std::filesystem::path file = package_.assetURL(clip.asset);
    std::error_code error;
    if (requireFiles) {
      // There, but no movie file: said as it is, as a project file's problem is.
      if (const auto problem = package_.assetProblem(clip.asset))
        return std::unexpected(ExportError::readerFailed(*problem));
      if (!std::filesystem::is_regular_file(file, error))
        return std::unexpected(ExportError::missingAsset(clip.asset));
    }
    auto opened = VideoFrameSource::open(file);
    if (!opened) return std::unexpected(opened.error());
    sources.screens.emplace(clip.asset, std::move(*opened));
  }
  sources.camera = openCameraSource();
  return sources;
}

std::unique_ptr<VideoFrameSource> FrameDrawer::openCameraSource() const {
  if (!project_.cameraAsset || !project_.usesCamera()) return nullptr;
  const std::filesystem::path file = package_.assetURL(*project_.cameraAsset);
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return nullptr;
  auto opened = VideoFrameSource::open(file);
  if (!opened) return nullptr;
  return std::move(*opened);
}

double FrameDrawer::cameraTime(double sourceTime) const {
  const double t = sourceTime - project_.cameraOffset;
  if (std::isnan(t)) return 0;
  return std::max(t, 0.0);
}

namespace {

// Uploads the three planes into `slots`, making a texture only when a size changes.
bool uploadPlanes(gpu::GPUContext& context, std::array<std::optional<gpu::GPUTexture>, 3>& slots,
                  const DecodedPlanes& planes) {
  if (!planes.isValid()) return false;
  for (int i = 0; i < 3; ++i) {
    auto& slot = slots[static_cast<std::size_t>(i)];
    if (!TextureSlot::fit(context, slot, planes.planeWidth(i), planes.planeHeight(i), gpu::PixelFormat::r8))
      return false;
    if (!slot->upload(planes.plane(i), planes.bytesPerRow[static_cast<std::size_t>(i)])) return false;
  }
  return true;
}

// The screen picture of `uploads` put into `into` over `texels` (within it), through the calling
// thread's context.
bool uploadScreen(const FrameDrawer::FrameUploads& uploads, const gpu::GPUTexture& into,
                  const PixelArea& texels) {
  const PixelBuffer* pixels = uploads.screenPixels.get();
  if (!pixels || !into.isValid() || !pixels->isValid()) return false;
  const int x0 = std::max(texels.x, 0), y0 = std::max(texels.y, 0);
  const int x1 = std::min(texels.x + texels.width, pixels->width);
  const int y1 = std::min(texels.y + texels.height, pixels->height);
  if (x1 <= x0 || y1 <= y0) return true;
  const std::size_t first = static_cast<std::size_t>(y0) * static_cast<std::size_t>(pixels->bytesPerRow) +
                            static_cast<std::size_t>(x0) * 4;
  return into.upload(x0, y0, x1 - x0, y1 - y0, std::span(pixels->bytes).subspan(first), pixels->bytesPerRow)
      .has_value();
}

}  // namespace

void FrameDrawer::cameraFrame(VideoFrameSource* camera, double sourceTime, CameraParts& parts) {
  cameraFrame(renderer_.device(), camera, sourceTime, parts);
}

void FrameDrawer::cameraFrame(gpu::GPUContext& context, VideoFrameSource* camera, double sourceTime,
                              CameraParts& parts) {
  parts.hasTexture = false;
  parts.hasMatte = false;
  if (!camera) return;
  auto frame = camera->frame(cameraTime(sourceTime));
  if (!frame || !*frame) return;
  parts.hasTexture = TextureSlot::upload(context, parts.texture, **frame);
  if (!parts.hasTexture || !cameraMatte_) return;
  const auto matte = cameraMatte_->matte(*frame);
  if (!matte) return;
  parts.hasMatte = TextureSlot::upload(context, parts.matte, *matte);
}

FrameDrawer::FrameTarget FrameDrawer::makeFrameTarget(Size2 canvas) {
  FrameTarget target;
  target.renderer = &renderer_;
  target.composer = std::make_unique<FrameComposer>(project_, canvas, settings().fit);
  target.backgroundHolder = backgrounds_->texture(project_.background, package_, renderer_);
  target.background = target.backgroundHolder.get();
  target.state = std::make_unique<FrameState>();
  return target;
}

FrameDrawer::FrameTarget FrameDrawer::laneTarget(const FrameTarget& main, GLRenderer& renderer) const {
  FrameTarget target;
  target.renderer = &renderer;
  // A composer is immutable: copies share its body and may be asked from several threads at once.
  target.composer = std::make_unique<FrameComposer>(*main.composer);
  target.backgroundHolder = main.backgroundHolder;
  target.background = main.background;
  target.state = std::make_unique<FrameState>();
  return target;
}

bool FrameDrawer::showsTitleCard(double t) const { return PresentationTime::cardAt(project_, t).has_value(); }

std::expected<SourcePicture, ExportFailure> FrameDrawer::screenPicture(Sources& sources, double t) const {
  return screenPicture(sources, t, readsPlanes_);
}

std::expected<SourcePicture, ExportFailure> FrameDrawer::screenPicture(Sources& sources, double t,
                                                                       bool asPlanes) const {
  if (showsTitleCard(t)) return SourcePicture{};
  const FrameClock::Slot slot = FrameClock::at(project_, t);
  const std::string& asset = slot.clip ? slot.clip->asset : project_.timeline.clips.front().asset;
  auto found = sources.screens.find(asset);
  if (found == sources.screens.end()) return SourcePicture{};
  if (asPlanes) {
    auto picture = found->second->framePlanes(slot.sourceTime);
    if (!picture) return std::unexpected(picture.error());
    return std::move(*picture);
  }
  auto picture = found->second->frame(slot.sourceTime);
  if (!picture) return std::unexpected(picture.error());
  return SourcePicture{nullptr, std::move(*picture)};
}

std::expected<FrameDrawer::FrameOutcome, ExportFailure> FrameDrawer::renderFrame(
    Sources& sources, FrameTarget& target, double t, double dt, const gpu::GPUTexture& into) {
  auto picture = screenPicture(sources, t);
  if (!picture) return std::unexpected(picture.error());
  return renderFrame(sources, target, t, dt, into, *picture);
}

std::expected<FrameDrawer::FrameOutcome, ExportFailure> FrameDrawer::renderFrame(
    Sources& sources, FrameTarget& target, double t, double dt, const gpu::GPUTexture& into,
    const SourcePicture& picture, const OutputPlanes* outputPlanes) {
  uploadFrame(renderer_.device(), sources, t, picture, target.uploads);
  return drawFrame(target, target.uploads, t, dt, into, true, outputPlanes);
}

void FrameDrawer::uploadFrame(gpu::GPUContext& context, Sources& sources, double t,
                              const SourcePicture& picture, FrameUploads& uploads) {
  uploads.shown = FrameUploads::Shown::nothing;
  uploads.screenPixels.reset();
  uploads.screenUploaded = false;
  uploads.camera.hasTexture = uploads.camera.hasMatte = false;
  if (showsTitleCard(t)) return;
  if (picture.planes && uploadPlanes(context, uploads.planes, *picture.planes)) {
    uploads.shown = FrameUploads::Shown::planes;
    uploads.conversion = YCbCrConversion::rows(picture.planes->matrix, picture.planes->fullRange);
  } else if (picture.picture && uploads.defersScreen && picture.picture->isValid()) {
    // Its texture and texels come with the first reader, in the drawing target's context.
    uploads.shown = FrameUploads::Shown::picture;
    uploads.screenPixels = picture.picture;
  } else if (picture.picture && TextureSlot::upload(context, uploads.screen, *picture.picture)) {
    uploads.shown = FrameUploads::Shown::picture;
    uploads.screenPixels = picture.picture;
    uploads.screenUploaded = true;
  } else {
    return;
  }
  cameraFrame(context, sources.camera.get(), FrameClock::at(project_, t).sourceTime, uploads.camera);
}

std::expected<FrameDrawer::FrameOutcome, ExportFailure> FrameDrawer::drawFrame(
    FrameTarget& target, const FrameUploads& uploads, double t, double dt, const gpu::GPUTexture& into,
    bool waitForCompletion, const OutputPlanes* outputPlanes) {
  GLRenderer& renderer = target.renderer ? *target.renderer : renderer_;
  target.composer->state(t, dt, *target.state);
  const bool card = target.state->titleCard.has_value();
  using Shown = FrameUploads::Shown;
  if (!card && uploads.shown == Shown::nothing) return FrameOutcome::noScreenPicture;
  const bool withPlanes = !card && uploads.shown == Shown::planes;
  gpu::GPUTexture none;
  // A picture left out of its texture goes in before the first pass that reads it; only the
  // planes' renderer knows which pass that is.
  const bool screenWaits = !card && !withPlanes && !uploads.screenUploaded;
  const gpu::GPUTexture* screenTexture = uploads.screen ? &*uploads.screen : &none;
  if (screenWaits && uploads.defersScreen && uploads.screenPixels) {
    const PixelBuffer& pixels = *uploads.screenPixels;
    if (!TextureSlot::fit(renderer.device(), target.deferredScreen, pixels.width, pixels.height,
                          gpu::PixelFormat::bgra8Sampled))
      return std::unexpected(RenderError::textureCreation());
    screenTexture = &*target.deferredScreen;
  }
  const gpu::GPUTexture& screen = card || withPlanes ? none : *screenTexture;
  const gpu::GPUTexture* camera = !card && uploads.camera.hasTexture ? &*uploads.camera.texture : nullptr;
  const gpu::GPUTexture* matte = camera && uploads.camera.hasMatte ? &*uploads.camera.matte : nullptr;
  const gpu::GPUTexture* lut = renderer.cameraLUT(project_, package_);
  std::optional<ScreenPlanes> planes;
  if (withPlanes) {
    planes.emplace(
        ScreenPlanes{*uploads.planes[0], *uploads.planes[1], *uploads.planes[2], uploads.conversion});
  }
  if (screenWaits && !outputPlanes &&
      !uploadScreen(uploads, screen, PixelArea::whole(screen.width(), screen.height())))
    return std::unexpected(RenderError::textureCreation());
  FramePictures pictures{.screen = withPlanes ? nullptr : &screen,
                         .screenPlanes = planes ? &*planes : nullptr,
                         .screenPixels = withPlanes ? nullptr : uploads.screenPixels.get(),
                         .camera = camera,
                         .cameraMatte = matte,
                         .cameraLUT = lut,
                         .background = target.background};
  std::expected<void, RenderError> drawn;
  if (outputPlanes) {
    if (screenWaits)
      pictures.uploadScreen = [&](const PixelArea& texels) { return uploadScreen(uploads, screen, texels); };
    drawn = renderer.renderPlanes(*target.state, project_, pictures, *outputPlanes, into, waitForCompletion);
  } else {
    drawn = renderer.render(*target.state, project_, pictures, into, waitForCompletion);
  }
  if (!drawn) return std::unexpected(drawn.error());
  return card ? FrameOutcome::drawnCard : FrameOutcome::drawn;
}

}  // namespace vx
