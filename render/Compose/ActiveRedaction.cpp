#include "render/Compose/ActiveRedaction.h"

#include "core/Privacy/RedactionRectMath.h"

namespace vx {

namespace {
// Regions this close (source units) count as touching.
constexpr double kTouchSlack = 0.002;
}  // namespace

void ActiveRedaction::merge(std::vector<ActiveRedaction>& regions) {
  // The merged list grows at the front of the same vector: it never holds more regions than have
  // been read, so a region is always read before its slot is written.
  std::size_t placed = 0;
  for (std::size_t next = 0; next < regions.size(); ++next) {
    ActiveRedaction region = regions[next];
    for (std::size_t j = 0; j < placed;) {
      const ActiveRedaction& other = regions[j];
      if (other.style != region.style || !RedactionRectMath::touches(region.rect, other.rect, kTouchSlack)) {
        ++j;
        continue;
      }
      region.rect = RedactionRectMath::united(region.rect, other.rect);
      for (std::size_t k = j + 1; k < placed; ++k) regions[k - 1] = regions[k];
      --placed;
      j = 0;
    }
    regions[placed++] = region;
  }
  regions.resize(placed);
}

std::vector<ActiveRedaction> ActiveRedaction::merged(std::span<const ActiveRedaction> regions) {
  std::vector<ActiveRedaction> out(regions.begin(), regions.end());
  merge(out);
  return out;
}

}  // namespace vx
