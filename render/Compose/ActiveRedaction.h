#pragma once
// One region of the screen picture covered on one frame. Each cover is drawn as its own rectangle:
// covers may overlap, but two that meet are never joined into their bounding box, which would hide
// whatever lies between them.

#include <cstddef>
#include <functional>

#include "core/Metadata/Hashing.h"
#include "core/Privacy/RedactionStyle.h"
#include "core/Util/NormalizedRect.h"

namespace vx {

struct ActiveRedaction {
  NormalizedRect rect;  // source coordinates
  RedactionStyle style = RedactionStyle::mask;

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
