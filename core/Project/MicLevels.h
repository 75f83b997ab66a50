#pragma once
// Microphone level readings, one per bucket of time from 0, lined up with the video.

#include <span>
#include <vector>

namespace vx::MicLevels {

// The readings shifted by the microphone's start relative to the video's first frame (`offset`
// seconds, positive when the microphone started later), so reading i describes video time
// i × bucket: a late microphone gets leading zeros, an early one loses its first readings. The
// shift is offset / bucket rounded half away from zero. Without a finite offset and a finite
// positive bucket the readings come back unchanged.
std::vector<float> aligned(std::span<const float> levels, double offset, double bucket);

}  // namespace vx::MicLevels
