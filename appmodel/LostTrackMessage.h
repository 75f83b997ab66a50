#pragma once
// The message shown after a person's take in which the microphone or the camera was on but recorded
// nothing; an agent's take says it in its answer instead.

#include <optional>
#include <string>

#include "core/Metadata/CaptureHealth.h"

namespace vx {

// "The microphone and camera recorded nothing in this take. …", naming the microphone before the
// camera; nothing when neither was lost (an absent flag counts as not lost) or a lost one recorded
// until a time of loss.
std::optional<std::string> lostTrackMessage(const CaptureHealth& health);

}  // namespace vx
