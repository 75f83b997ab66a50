#pragma once
// An intent an on-device labeller proposes for one beat, found by the beat's start.

#include <cstddef>
#include <functional>

#include "core/Director/CameraDirector/ShotIntent.h"
#include "core/Metadata/Hashing.h"

namespace vx {

struct BeatLabel {
  double start = 0;  // the labelled beat's range start, copied unchanged
  ShotIntent intent = ShotIntent::explain;

  bool operator==(const BeatLabel&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::BeatLabel> {
  std::size_t operator()(const vx::BeatLabel& label) const noexcept {
    std::size_t seed = vx::Hashing::ofDouble(label.start);
    vx::Hashing::combine(seed, static_cast<std::size_t>(label.intent));
    return seed;
  }
};
