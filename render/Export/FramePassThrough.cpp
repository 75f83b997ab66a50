#include "render/Export/FramePassThrough.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Project/DemoProject.h"
#include "render/Compose/FrameState.h"
#include "render/GPU/CompositeVariant.h"
#include "render/GPU/UniformFilling.h"

namespace vx::FramePassThrough {

namespace {

// How far an edge of the picture may lie from the canvas's edge, in pixels: far below what the
// composite's edge could tell from the edge itself.
constexpr double kEdgeTolerance = 1.0 / 1024;
// A corner radius below this (pixels) rounds no corner pixel by a level.
constexpr double kNoCornerRadius = 0.001;

bool fillsCanvas(const RectF& rect, Size2 canvas) {
  return std::abs(rect.x) <= kEdgeTolerance && std::abs(rect.y) <= kEdgeTolerance &&
         std::abs(rect.width - static_cast<double>(canvas.width)) <= kEdgeTolerance &&
         std::abs(rect.height - static_cast<double>(canvas.height)) <= kEdgeTolerance;
}

}  // namespace

bool writerTakes(std::optional<PlanarPicture::Format> format) {
  return format == PlanarPicture::Format::yuv420p8;
}

bool mayPass(const FrameState& state, const DemoProject& project) {
  const Size2 canvas = state.canvas;
  if (canvas.width <= 0 || canvas.height <= 0) return false;
  if (state.titleCard || !state.scene.isSteady() || state.cameraBubbleRect) return false;
  if (!state.visibleOverlays.empty() || !state.redactions.empty() || state.captionCue) return false;
  if (project.export_.includeWatermark) return false;
  if (!UniformFilling::cursorPasses(state, project).empty()) return false;
  if (!fillsCanvas(state.contentRect, canvas) || !fillsCanvas(state.clipRect, canvas)) return false;
  if (state.frameInsets != FrameInsets{}) return false;

  // The composite's own tests, on the record it would draw with.
  const CompositeUniforms u = UniformFilling::composite(state, project);
  const int width = static_cast<int>(canvas.width), height = static_cast<int>(canvas.height);
  const std::optional<CompositeVariant> paths = CompositeVariant::of(u, width, height);
  if (!paths || paths->frameMode != 0 || paths->shadow || paths->border || paths->motionBlur ||
      paths->loupe || paths->sharpen) {
    return false;
  }
  if (u.cornerRadius > kNoCornerRadius) return false;
  return CompositeVariant::mapsPixelForPixelFromCorner(u, width, height);
}

bool pictureFits(const FrameState& state, const DecodedPlanes& picture) {
  if (!picture.isValid() || picture.width != state.canvas.width || picture.height != state.canvas.height)
    return false;
  return picture.matrix == DecodedPlanes::Matrix::bt709 && !picture.fullRange;
}

bool passes(const FrameState& state, const DemoProject& project, const DecodedPlanes& picture) {
  return pictureFits(state, picture) && mayPass(state, project);
}

std::shared_ptr<const PlanarPicture> encoderPlanes(const DecodedPlanes& picture) {
  if (!picture.isValid()) return nullptr;
  auto out = std::make_shared<PlanarPicture>(
      PlanarPicture::make(PlanarPicture::Format::yuv420p8, picture.width, picture.height));
  for (int i = 0; i < 3; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const auto row = static_cast<std::size_t>(picture.planeWidth(i));
    const std::uint8_t* from = picture.data[k];
    std::uint8_t* to = out->planes[k].data();
    for (int y = 0; y < picture.planeHeight(i); ++y) {
      std::memcpy(to, from, row);
      from += picture.bytesPerRow[k];
      to += out->bytesPerRow[k];
    }
  }
  return out;
}

}  // namespace vx::FramePassThrough
