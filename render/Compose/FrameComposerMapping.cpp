// Canvas pixels and source unit coordinates under a frame's zoom, with the source crop; the
// loupe's lens is not applied.
#include <algorithm>
#include <cmath>

#include "render/Compose/FrameComposer.h"
#include "render/Compose/FrameComposerData.h"

namespace vx {

namespace {
constexpr double kLeastScale = 0.0001;
}  // namespace

PointF FrameComposer::canvasPoint(UnitPoint2 forSource, const FrameState& state) const {
  UnitPoint2 p = forSource;
  if (const auto& crop = data_->crop) p = {(p.x - crop->x) / crop->width, (p.y - crop->y) / crop->height};
  const RectF& r = state.contentRect;
  const double z = state.camera.scale;
  return {r.x + r.width * ((p.x - state.camera.center.x) * z + 0.5),
          r.y + r.height * ((p.y - state.camera.center.y) * z + 0.5)};
}

UnitPoint2 FrameComposer::sourcePoint(PointF forCanvas, const FrameState& state) const {
  const RectF& r = state.contentRect;
  if (!(r.width > 0) || !(r.height > 0)) return UnitPoint2::center();
  const double z = std::max(state.camera.scale, kLeastScale);
  UnitPoint2 q{state.camera.center.x + ((forCanvas.x - r.x) / r.width - 0.5) / z,
               state.camera.center.y + ((forCanvas.y - r.y) / r.height - 0.5) / z};
  if (const auto& crop = data_->crop) q = {q.x * crop->width + crop->x, q.y * crop->height + crop->y};
  return q;
}

RectF FrameComposer::canvasRect(const NormalizedRect& forSource, const FrameState& state) const {
  const PointF a = canvasPoint({forSource.x, forSource.y}, state);
  const PointF b = canvasPoint({forSource.x + forSource.width, forSource.y + forSource.height}, state);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

NormalizedRect FrameComposer::sourceRect(const RectF& forCanvas, const FrameState& state) const {
  const UnitPoint2 a = sourcePoint({forCanvas.minX(), forCanvas.minY()}, state);
  const UnitPoint2 b = sourcePoint({forCanvas.maxX(), forCanvas.maxY()}, state);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

}  // namespace vx
