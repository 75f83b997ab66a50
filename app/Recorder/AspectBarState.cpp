#include "app/Recorder/AspectBarState.h"

#include <fmt/format.h>

#include <cmath>

#include "core/Util/RegionMath.h"

namespace vx {

namespace AspectBarRules {

std::vector<AspectChip> chips(AspectLock current) {
  std::vector<AspectChip> result;
  int number = 1;
  for (const auto& c : EnumTable<AspectLock>::cases) {
    result.push_back(
        {c.value, std::string(c.displayName), number++, std::string(purpose(c.value)), c.value == current});
  }
  return result;
}

Selection fillScreen(const ScreenInfo& screen, AspectLock lock) {
  return Selection::area(screen.id,
                         RegionMath::maximal({0, 0, screen.frame.width, screen.frame.height}, lock));
}

}  // namespace AspectBarRules

namespace SizeReadoutRules {

SizeReadoutText text(const RectF& rect, AspectLock lock, double scale) {
  const RectF aligned = RegionMath::aligned(rect, scale);
  // Whole points when the scale is unusable, as the alignment then is.
  const double s = scale > 0 ? scale : 1;
  const auto width = static_cast<long long>(std::llround(aligned.width * s));
  const auto height = static_cast<long long>(std::llround(aligned.height * s));
  SizeReadoutText t{fmt::format("{} × {}", width, height), std::nullopt};
  if (lock != AspectLock::free) t.ratio = std::string(displayName(lock));
  return t;
}

}  // namespace SizeReadoutRules

}  // namespace vx
