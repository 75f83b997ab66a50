#pragma once
// The mute flag of video clips, and the ranges the audio mix silences the recorded sound in.

#include <vector>

#include "core/Util/TimeRange.h"
#include "core/Util/UUID.h"

namespace vx {
struct DemoProject;
}  // namespace vx

namespace vx::ClipMuting {

// The range of every muted clip, in clip order; neighbouring muted clips give neighbouring ranges.
std::vector<TimeRange> mutedRanges(const DemoProject& project);

// Sets the mute flag of the first clip with the id; true when the flag changed.
bool setMuted(DemoProject& project, bool muted, const UUID& clip);

}  // namespace vx::ClipMuting
