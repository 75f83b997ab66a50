#pragma once
// The face centre of the camera picture at a time, and the smoothing of a face track. Samples are
// in ascending order of time, as the face-tracking job writes them; nothing here sorts.

#include <optional>
#include <span>
#include <vector>

#include "core/Project/FaceSample.h"
#include "core/Util/UnitPoint2.h"

namespace vx::FaceTrack {

// The centre interpolated between the two samples around `time`, held at the first and last
// sample's centre outside them; none without samples. Called for every frame: a bisection,
// nothing allocated.
std::optional<UnitPoint2> centre(std::span<const FaceSample> samples, double time);

// Each box replaced by the average of the boxes within `window` seconds of it, weighted by
// closeness in time, with its own time, yaw and pitch. Fewer than three samples come back as they are.
std::vector<FaceSample> smoothed(std::span<const FaceSample> samples, double window);

}  // namespace vx::FaceTrack
