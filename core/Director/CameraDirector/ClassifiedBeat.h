#pragma once
// A beat with the intent it is shot for and why.

#include <cstddef>
#include <functional>
#include <string>

#include "core/Director/CameraDirector/Beat.h"
#include "core/Director/CameraDirector/ShotIntent.h"
#include "core/Metadata/Hashing.h"

namespace vx {

struct ClassifiedBeat {
  Beat beat;
  ShotIntent intent = ShotIntent::idle;
  std::string reason;
  // The evidence is strong enough that the story passes and the labeller leave the beat alone.
  bool isLocked = false;
  bool fromModel = false;  // the intent came from a labeller's label

  bool operator==(const ClassifiedBeat&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::ClassifiedBeat> {
  std::size_t operator()(const vx::ClassifiedBeat& c) const noexcept {
    using namespace vx::Hashing;
    std::size_t seed = std::hash<vx::Beat>{}(c.beat);
    combine(seed, static_cast<std::size_t>(c.intent));
    combine(seed, ofText(c.reason));
    combine(seed, c.isLocked ? 1 : 0);
    combine(seed, c.fromModel ? 1 : 0);
    return seed;
  }
};
