#pragma once
// The camera bubble's pose at a time, and the edits of the camera-move list. The document's
// operations pass in its moves, the camera settings' pose and the timeline's duration.

#include <span>
#include <vector>

#include "core/Project/CameraMove.h"
#include "core/Project/CameraPlacement.h"
#include "core/Project/CameraPose.h"
#include "core/Util/UUID.h"
#include "core/Util/UnitPoint2.h"

namespace vx::CameraMoveMath {

// The poses blending at timeline time `t`: each move glides in from the pose of the move before
// it (or `base`) over `CameraMove::transition`. The moves may be in any order. Called for every frame.
CameraPoseBlend poseBlend(std::span<const CameraMove> moves, const CameraPose& base, double t);

// Where the move `id` may be put near `proposed`: at least 0.5 s after the move before, and, room
// permitting, 0.5 s before the move after or before the end of the timeline.
double clampedMoveTime(std::span<const CameraMove> moves, const UUID& id, double proposed,
                       double timelineDuration);

// Adds a hand-made move at `t` (held inside the timeline) holding the pose in force there,
// replacing moves within 0.05 s of it; the list ends up sorted by time. Gives the new move's id.
UUID add(std::vector<CameraMove>& moves, double t, double timelineDuration, const CameraPose& base);

// Puts the bubble at `position` from `t` on: the first move within 0.08 s takes it (keeping its
// time), or a new move is added.
void upsert(std::vector<CameraMove>& moves, double t, UnitPoint2 position, double timelineDuration);

// Moves the first move with `id` in time, kept clear of its neighbours.
void retime(std::vector<CameraMove>& moves, const UUID& id, double t, double timelineDuration);

// Gives the first move with `id` a preset spot, dropping its free position.
void setPlacement(std::vector<CameraMove>& moves, const UUID& id, CameraPlacement placement);

// Removes every move with `id`.
void remove(std::vector<CameraMove>& moves, const UUID& id);

}  // namespace vx::CameraMoveMath
