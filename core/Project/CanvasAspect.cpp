#include "core/Project/CanvasAspect.h"

#include <array>
#include <cmath>

#include "core/Metadata/Hashing.h"
#include "core/Util/CheckedMath.h"

namespace vx {

namespace {

const std::array<CanvasAspect, 7>& table() {
  static const std::array<CanvasAspect, 7> aspects = {
      CanvasAspect{"original", "Original", "Match the recording", std::nullopt},
      CanvasAspect{"16:9", "16:9", "YouTube, X, docs", 16.0 / 9.0},
      CanvasAspect{"9:16", "9:16", "Reels, Shorts, TikTok", 0.5625},
      CanvasAspect{"1:1", "1:1", "LinkedIn, Instagram", 1.0},
      CanvasAspect{"4:5", "4:5", "Instagram feed", 0.8},
      CanvasAspect{"4:3", "4:3", "Slides", 4.0 / 3.0},
      CanvasAspect{"21:9", "21:9", "Cinematic banner", 21.0 / 9.0},
  };
  return aspects;
}

}  // namespace

const CanvasAspect& CanvasAspect::original() { return table()[0]; }
const CanvasAspect& CanvasAspect::wide() { return table()[1]; }
const CanvasAspect& CanvasAspect::vertical() { return table()[2]; }
const CanvasAspect& CanvasAspect::square() { return table()[3]; }
const CanvasAspect& CanvasAspect::portrait() { return table()[4]; }
const CanvasAspect& CanvasAspect::classic() { return table()[5]; }
const CanvasAspect& CanvasAspect::ultrawide() { return table()[6]; }
std::span<const CanvasAspect> CanvasAspect::all() { return table(); }

Size2 CanvasAspect::size(Size2 source, std::int64_t shortEdge) const {
  double r = 0;
  if (ratio) {
    r = *ratio;
  } else if (source.height > 0) {
    r = static_cast<double>(source.width) / static_cast<double>(source.height);
  }
  if (r > 0 && shortEdge > 0) {
    const double edge = static_cast<double>(shortEdge);
    if (r >= 1) return Size2{CheckedMath::roundToInt64(r * edge), shortEdge}.evened();
    return Size2{shortEdge, CheckedMath::roundToInt64(edge / r)}.evened();
  }
  return source.evened();
}

std::optional<CanvasAspect> CanvasAspect::matching(Size2 size, double tolerance) {
  if (size.height <= 0) return std::nullopt;
  const double actual = static_cast<double>(size.width) / static_cast<double>(size.height);
  for (const CanvasAspect& aspect : table()) {
    if (!aspect.ratio) continue;
    if (std::fabs(actual - *aspect.ratio) / *aspect.ratio < tolerance) return aspect;
  }
  return std::nullopt;
}

}  // namespace vx

std::size_t std::hash<vx::CanvasAspect>::operator()(const vx::CanvasAspect& aspect) const noexcept {
  std::size_t seed = 0;
  for (const std::string* text : {&aspect.id, &aspect.name, &aspect.detail})
    vx::Hashing::combine(seed, vx::Hashing::ofText(*text));
  vx::Hashing::combine(seed, aspect.ratio ? vx::Hashing::ofDouble(*aspect.ratio) : 0x2545f491u);
  return seed;
}
