#pragma once
// A timed move of the camera bubble: from `time` on it glides to another placement or to a free
// position.

#include <cstddef>
#include <functional>
#include <optional>

#include "core/Project/CameraPlacement.h"
#include "core/Project/CameraPose.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/UUID.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct CameraMove {
  // Seconds of the glide into a move's pose.
  static constexpr double transition = 0.5;

  UUID id;
  double time = 0;  // timeline seconds, never negative
  CameraPlacement placement = CameraPlacement::bottomRight;
  std::optional<UnitPoint2> position;  // takes the place of the preset spot; each coordinate 0…1
  bool isAutomatic = false;            // added by automation, which clears such moves before it runs

  CameraMove() = default;
  // A negative time, or one that is not a number, becomes 0; a position is held inside the canvas.
  CameraMove(UUID id, double time, CameraPlacement placement,
             std::optional<UnitPoint2> position = std::nullopt, bool isAutomatic = false);

  CameraPose pose() const { return {placement, position}; }

  // Only `time` is required; a missing id is a fresh one, a missing placement `bottomRight`.
  static CameraMove decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const CameraMove&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::CameraMove> {
  std::size_t operator()(const vx::CameraMove& move) const noexcept;
};
