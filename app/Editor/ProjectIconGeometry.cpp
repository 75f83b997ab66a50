#include "app/Editor/ProjectIconGeometry.h"

#include <algorithm>
#include <cmath>

namespace vx::ProjectIconGeometry {

std::optional<Card> card(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const double w = static_cast<double>(width);
  const double h = static_cast<double>(height);
  const double s = std::min(kCardRoom / w, kCardRoom / h);
  Card c;
  c.width = w * s;
  c.height = h * s;
  c.x = (kIconSide - c.width) / 2;
  c.y = (kIconSide - c.height) / 2;
  c.radius = kCornerShare * std::min(c.width, c.height);
  return c;
}

std::optional<Size2> thumbnailSize(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const double t = static_cast<double>(height) / static_cast<double>(std::max<std::int64_t>(width, 1)) * kThumbnailWidth;
  return Size2{kThumbnailWidth, std::max<std::int64_t>(std::llround(t), 1)};
}

}  // namespace vx::ProjectIconGeometry
