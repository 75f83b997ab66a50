#pragma once
// Moving what a recording captured from recording (source) time onto the edited timeline.

#include <vector>

#include "core/Metadata/RecordingMetadata.h"
#include "core/Project/Timeline.h"
#include "core/Util/TimeRange.h"

namespace vx::TimelineMapping {

// A copy of `metadata` whose clicks and keystrokes play on the timeline: each moves through the
// first clip in list order that plays its time, and those that no clip plays are dropped. A drag's
// end moves the same way, or onto the click's own new time when it was cut. Everything else stays
// in recording time.
RecordingMetadata onTimeline(const RecordingMetadata& metadata, const Timeline& timeline);

// `onTimeline`, and the focused applications' spans too, cut where the clips cut them: what a
// script written for the edited video reads, since its lines' anchors are timeline seconds.
RecordingMetadata narrated(const RecordingMetadata& metadata, const Timeline& timeline);

// Where the source span `range` plays: one piece per clip that plays part of it, cut at the clip's
// edges, sorted and joined where the pieces meet. Empty when no clip plays any of it.
std::vector<TimeRange> timelineRanges(const TimeRange& source, const Timeline& timeline);

}  // namespace vx::TimelineMapping
