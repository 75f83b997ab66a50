#pragma once
// Moves recorded events from the event recorder's clock onto the video's timeline, which starts at
// the event time of the first frame and lasts the video's duration.

#include <span>

#include "core/Metadata/AppFocusSpan.h"
#include "core/Metadata/ClickEvent.h"
#include "core/Metadata/CursorSample.h"
#include "core/Metadata/KeystrokeEvent.h"
#include "core/Metadata/RecordingMetadata.h"

namespace vx::EventRebase {

// Events may fall this far outside the video and still be kept (at its edge).
constexpr double edgeTolerance = 0.001;

// Samples, clicks and key presses within the video (give or take the tolerance) move back by
// `timeOffset`, clamped at 0; spans are cut to the video. The result has the default capture size and
// scale and a clean health record; the caller sets what it knows.
RecordingMetadata rebase(std::span<const CursorSample> cursorSamples, std::span<const ClickEvent> clicks,
                         std::span<const KeystrokeEvent> keystrokes, std::span<const AppFocusSpan> appSpans,
                         double duration, double timeOffset);

}  // namespace vx::EventRebase
