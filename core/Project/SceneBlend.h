#pragma once
// The two scenes the canvas is between at one moment, and how far it has gone from one to the other.

#include <cstddef>
#include <functional>

#include "core/Metadata/Hashing.h"
#include "core/Project/SceneLayout.h"

namespace vx {

struct SceneBlend {
  SceneLayout from = SceneLayout::screenOnly;
  SceneLayout to = SceneLayout::screenOnly;
  double progress = 1;  // 0…1; 1 is fully `to`

  constexpr SceneBlend() = default;
  // `progress` is held to 0…1 (not-a-number counts as 0).
  constexpr SceneBlend(SceneLayout from, SceneLayout to, double progress)
      : from(from), to(to), progress(progress > 0 ? (progress < 1 ? progress : 1) : 0) {}

  static constexpr SceneBlend steady(SceneLayout scene) { return {scene, scene, 1}; }

  constexpr bool isSteady() const { return progress >= 1 || from == to; }
  constexpr SceneLayout dominant() const { return progress >= 0.5 ? to : from; }

  constexpr bool operator==(const SceneBlend&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::SceneBlend> {
  std::size_t operator()(const vx::SceneBlend& blend) const noexcept {
    std::size_t seed = vx::Hashing::ofText(vx::rawValue(blend.from));
    vx::Hashing::combine(seed, vx::Hashing::ofText(vx::rawValue(blend.to)));
    vx::Hashing::combine(seed, vx::Hashing::ofDouble(blend.progress));
    return seed;
  }
};
