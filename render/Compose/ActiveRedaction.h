#pragma once
// One region of the screen picture covered on one frame, and the joining of regions that meet.

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "core/Metadata/Hashing.h"
#include "core/Privacy/RedactionStyle.h"
#include "core/Util/NormalizedRect.h"

namespace vx {

struct ActiveRedaction {
  NormalizedRect rect;  // source coordinates
  RedactionStyle style = RedactionStyle::mask;

  // Regions of one style that overlap or come within 0.002 of each other become their bounding
  // rectangle, until no two such regions are left; regions of different styles never join. The
  // order is the order in which the regions were finally placed.
  static std::vector<ActiveRedaction> merged(std::span<const ActiveRedaction> regions);
  // The same in place: allocates nothing, so a frame can merge into the list it reuses.
  static void merge(std::vector<ActiveRedaction>& regions);

  bool operator==(const ActiveRedaction&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::ActiveRedaction> {
  std::size_t operator()(const vx::ActiveRedaction& region) const noexcept {
    std::size_t seed = std::hash<vx::NormalizedRect>{}(region.rect);
    vx::Hashing::combine(seed, vx::Hashing::ofText(vx::rawValue(region.style)));
    return seed;
  }
};
