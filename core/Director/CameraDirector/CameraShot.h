#pragma once
// One shot of the camera lane: the stretch between two layout cues, or before the first one the
// stretch in which the project's base scene applies. Derived from the cues on every read.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/Project/SceneLayout.h"
#include "core/Util/UUID.h"

namespace vx {

struct CameraShot {
  std::optional<UUID> cueID;  // none for the opening shot
  double start = 0;           // timeline seconds
  double end = 0;             // the next cue's time, or the end of the timeline
  SceneLayout scene = SceneLayout::screenOnly;
  bool isAutomatic = false;  // copied from the cue; false for the opening shot
  std::optional<std::string> reason;

  // The identity of the opening shot in lists and selections: "00000000-0000-0000-0000-00000000CA7E".
  static const UUID& baseID();

  UUID id() const { return cueID ? *cueID : baseID(); }
  double duration() const { return end - start; }

  bool operator==(const CameraShot&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::CameraShot> {
  std::size_t operator()(const vx::CameraShot& shot) const noexcept;
};
