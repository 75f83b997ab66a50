#pragma once
// The pauses of a recording as the timeline plays them. They are found in recording time, where
// the microphone levels, clicks and keys are, and each one is placed where it plays: split where
// clips cut it, gone where it was cut out.

#include <optional>
#include <vector>

#include "core/Director/SilenceDetection.h"
#include "core/Metadata/RecordingMetadata.h"
#include "core/Project/SilenceSpan.h"
#include "core/Project/Timeline.h"

namespace vx::TimelineSilences {

// Timeline spans, each with a new id and marked removed, in timeline order. Nothing when the
// recording has no microphone levels: without them quiet can't be told from a missing track.
std::optional<std::vector<SilenceSpan>> find(const RecordingMetadata& metadata, const Timeline& timeline,
                                             const SilenceDetector& detector = {});

}  // namespace vx::TimelineSilences
