#pragma once
// A shot the camera director plans: a stretch of the timeline, its scene and the intent it serves.

#include <cstddef>
#include <functional>
#include <string>

#include "core/Director/CameraDirector/ShotIntent.h"
#include "core/Metadata/Hashing.h"
#include "core/Project/SceneLayout.h"

namespace vx {

struct PlannedShot {
  double start = 0;  // timeline seconds
  double end = 0;
  SceneLayout scene = SceneLayout::screenOnly;
  ShotIntent intent = ShotIntent::idle;
  std::string reason;  // the reason of the beat it came from, possibly extended

  double duration() const { return end - start; }

  bool operator==(const PlannedShot&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::PlannedShot> {
  std::size_t operator()(const vx::PlannedShot& shot) const noexcept {
    using namespace vx::Hashing;
    std::size_t seed = ofDouble(shot.start);
    combine(seed, ofDouble(shot.end));
    combine(seed, static_cast<std::size_t>(shot.scene));
    combine(seed, static_cast<std::size_t>(shot.intent));
    combine(seed, ofText(shot.reason));
    return seed;
  }
};
