#pragma once
// Turning classified beats into shots for a directing style: a scene per beat, alike neighbours
// joined, and shots shorter than the style's minimum folded into a neighbour.

#include <span>
#include <vector>

#include "core/Director/CameraDirector/ClassifiedBeat.h"
#include "core/Director/CameraDirector/PlannedShot.h"
#include "core/Project/CameraDirectorStyle.h"

namespace vx::ShotPlanner {

// The shots in time order; a single shot over everything when nothing is said.
std::vector<PlannedShot> plan(std::span<const ClassifiedBeat> beats, CameraDirectorStyle style);

// Joins each shot with the one before it when both show the same scene; the joined shot serves the
// intent of higher priority (the earlier one's on a tie).
void mergeAlike(std::vector<PlannedShot>& shots);

}  // namespace vx::ShotPlanner
