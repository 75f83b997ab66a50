#pragma once
// Where the camera bubble is: a preset spot, or a free position that takes its place.

#include <cstddef>
#include <functional>
#include <optional>

#include "core/Metadata/Hashing.h"
#include "core/Project/CameraPlacement.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct CameraPose {
  CameraPlacement placement = CameraPlacement::bottomRight;
  std::optional<UnitPoint2> position;

  bool operator==(const CameraPose&) const = default;
};

// The two poses the bubble glides between at one moment, and how far it has gone.
struct CameraPoseBlend {
  CameraPose from;
  CameraPose to;
  double progress = 1;  // 0…1; 1 is fully `to`

  CameraPoseBlend() = default;
  // `progress` is held to 0…1 (not-a-number counts as 0).
  CameraPoseBlend(CameraPose from, CameraPose to, double progress)
      : from(from), to(to), progress(progress > 0 ? (progress < 1 ? progress : 1) : 0) {}

  static CameraPoseBlend steady(const CameraPose& pose) { return {pose, pose, 1}; }

  // Only a finished glide is steady, even between equal poses.
  bool isSteady() const { return progress >= 1; }

  bool operator==(const CameraPoseBlend&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::CameraPose> {
  std::size_t operator()(const vx::CameraPose& pose) const noexcept {
    std::size_t seed = vx::Hashing::ofText(vx::rawValue(pose.placement));
    vx::Hashing::combine(seed, pose.position ? std::hash<vx::UnitPoint2>{}(*pose.position) : 0);
    return seed;
  }
};

template <>
struct std::hash<vx::CameraPoseBlend> {
  std::size_t operator()(const vx::CameraPoseBlend& blend) const noexcept {
    std::size_t seed = std::hash<vx::CameraPose>{}(blend.from);
    vx::Hashing::combine(seed, std::hash<vx::CameraPose>{}(blend.to));
    vx::Hashing::combine(seed, vx::Hashing::ofDouble(blend.progress));
    return seed;
  }
};
