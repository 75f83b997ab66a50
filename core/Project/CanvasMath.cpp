#include "core/Project/CanvasMath.h"

#include <algorithm>
#include <cmath>

#include "core/Util/CheckedMath.h"

namespace vx::CanvasMath {

namespace {
constexpr std::int64_t kSmallestShortEdge = 2;
constexpr double kShapeTolerance = 0.02;
}  // namespace

Size2 resizedToAspect(Size2 canvas, Size2 source, const CanvasAspect& aspect) {
  const std::int64_t shortEdge = std::max(std::min(canvas.width, canvas.height), kSmallestShortEdge);
  return aspect.size(source, shortEdge);
}

Size2 resizedToQuality(Size2 canvas, Size2 source, CanvasQuality quality) {
  const std::int64_t edge = quality.shortEdge();
  const auto shape = CanvasAspect::matching(canvas, kShapeTolerance);
  if (shape) return shape->size(source, edge);
  const double ratio =
      static_cast<double>(canvas.width) / static_cast<double>(std::max<std::int64_t>(canvas.height, 1));
  if (!(ratio > 0) || !std::isfinite(ratio)) return CanvasAspect::original().size(source, edge);
  const double q = static_cast<double>(edge);
  if (ratio >= 1) return Size2{CheckedMath::roundToInt64(ratio * q), edge}.evened();
  return Size2{edge, CheckedMath::roundToInt64(q / ratio)}.evened();
}

double contentCoverage(Size2 canvas, Size2 source) {
  if (canvas.width <= 0 || canvas.height <= 0 || source.width <= 0 || source.height <= 0) return 0;
  const double cw = static_cast<double>(canvas.width);
  const double ch = static_cast<double>(canvas.height);
  const double sw = static_cast<double>(source.width);
  const double sh = static_cast<double>(source.height);
  const double scale = std::min(cw / sw, ch / sh);
  return (sw * scale) * (sh * scale) / (cw * ch);
}

}  // namespace vx::CanvasMath
