#include "core/Project/CanvasQuality.h"

#include <algorithm>
#include <string>

namespace vx {

namespace {
// How far a short edge may be from a quality's and still count as it.
constexpr std::int64_t kEdgeSlack = 80;

std::int64_t shorterSide(Size2 size) { return std::min(size.width, size.height); }

std::int64_t distance(std::int64_t a, std::int64_t b) { return a > b ? a - b : b - a; }
}  // namespace

std::string_view CanvasQuality::name() const {
  if (*this == qhd) return "1440p";
  if (*this == uhd) return "4K";
  return "1080p";
}

std::string_view CanvasQuality::detail() const {
  if (*this == qhd) return "Sharper, still quick";
  if (*this == uhd) return "Maximum detail";
  return "Smallest file";
}

std::vector<CanvasQuality> CanvasQuality::available(Size2 source) {
  // Sides come from files; keep the slack from overflowing.
  const std::int64_t reach = std::min(shorterSide(source), INT64_MAX - kEdgeSlack) + kEdgeSlack;
  std::vector<CanvasQuality> out;
  for (CanvasQuality quality : allCases())
    if (quality.shortEdge() <= reach) out.push_back(quality);
  return out;
}

std::optional<CanvasQuality> CanvasQuality::matching(Size2 size) {
  const std::int64_t side = shorterSide(size);
  // Far-off sides are out of reach of every quality; this also keeps the distance from overflowing.
  if (side < -kEdgeSlack || side > uhd.shortEdge() + kEdgeSlack) return std::nullopt;
  std::optional<CanvasQuality> nearest;
  for (CanvasQuality quality : allCases()) {
    if (!nearest || distance(quality.shortEdge(), side) < distance(nearest->shortEdge(), side))
      nearest = quality;
  }
  if (distance(nearest->shortEdge(), side) > kEdgeSlack) return std::nullopt;
  return nearest;
}

CanvasQuality JSONCoding<CanvasQuality>::decode(const JSONReader& r) {
  const std::int64_t raw = r.readInt64();
  if (r.failed()) return {};
  if (auto quality = CanvasQuality::fromRaw(raw)) return *quality;
  r.failDataCorrupted("Cannot initialize CanvasQuality from invalid Int value " + std::to_string(raw));
  return {};
}

}  // namespace vx
