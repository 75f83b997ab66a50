#pragma once
// A timed scene change of the camera lane: from `time` on the canvas shows `scene`.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/Project/SceneLayout.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/UUID.h"

namespace vx {

struct LayoutCue {
  // Seconds over which the canvas blends into a cue's scene.
  static constexpr double transition = 0.6;

  UUID id;
  double time = 0;  // timeline seconds, never negative
  SceneLayout scene = SceneLayout::screenOnly;
  bool isAutomatic = false;  // written by the camera director
  std::optional<std::string> reason;

  LayoutCue() = default;
  // A negative time, or one that is not a number, is stored as 0.
  LayoutCue(UUID id, double time, SceneLayout scene, bool isAutomatic = false,
            std::optional<std::string> reason = std::nullopt);

  // `id` and `isAutomatic` may be missing (a fresh identifier, hand-made); `time` and `scene` not.
  static LayoutCue decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const LayoutCue&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::LayoutCue> {
  std::size_t operator()(const vx::LayoutCue& cue) const noexcept;
};
