#pragma once
// The eight numbers of a camera colour grade, as the renderer hands them to the GPU.

#include <cstddef>
#include <functional>
#include <initializer_list>

#include "core/Metadata/Hashing.h"

namespace vx {

struct CameraGrade {
  double exposure = 0;     // stops: linear light × 2^exposure
  double contrast = 1;     // around mid-grey of the encoded value
  double saturation = 1;   // 0 black and white, 1 unchanged
  double temperature = 0;  // warm (positive) or cool (negative)
  double tint = 0;         // magenta (positive) or green (negative)
  double lift = 0;         // shadows towards white
  double vignette = 0;     // darkening towards the edges, 0…1
  double splitTone = 0;    // teal shadows and orange highlights, 0…1

  bool operator==(const CameraGrade&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::CameraGrade> {
  std::size_t operator()(const vx::CameraGrade& g) const noexcept {
    std::size_t seed = 0;
    for (double v :
         {g.exposure, g.contrast, g.saturation, g.temperature, g.tint, g.lift, g.vignette, g.splitTone})
      vx::Hashing::combine(seed, vx::Hashing::ofDouble(v));
    return seed;
  }
};
