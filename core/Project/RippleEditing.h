#pragma once
// The edits that change the timeline's time itself (cutting a range out, opening a gap, playing a
// range faster or slower) and keep every list stored in timeline time on the picture it belonged
// to: zooms, layout cues, overlays, captions and their words, audio clips, voiceover segments and
// silences. Camera moves, title cards, settings and everything in source time are left alone.

#include "core/Util/TimeRange.h"
#include "core/Util/UUID.h"

namespace vx {
struct DemoProject;
}  // namespace vx

namespace vx::RippleEditing {

// A cut this short or shorter is no cut.
constexpr double kShortestCut = 0.0001;
// An insertion this short or shorter inserts nothing.
constexpr double kShortestInsert = 0.000001;
// The speeds a clip may be given.
constexpr double kSlowestSpeed = 0.25;
constexpr double kFastestSpeed = 4;

// The ripple delete, the one way video is cut out of a project. The clips lose the range (each of
// its ends moved onto a clip edge when it lies within a millisecond of one) and every other list
// follows exactly that cut. Gives the cut made; duration 0 when nothing was cut, and then nothing
// changed.
TimeRange removeTimeRange(DemoProject& project, const TimeRange& range);

// Cuts out every silence span, whatever its flag (overlapping spans as one), and empties the list.
void removeAllSilence(DemoProject& project);

// Keeps only the video inside `range`, which then starts at 0.
void trimTimeline(DemoProject& project, const TimeRange& to);

// Moves every item that starts at or after `at` `duration` seconds later; an item that starts
// before it stays, even when it reaches past it. The video clips are the caller's.
void rippleInsert(DemoProject& project, double at, double duration);

// Stretches (`ratio` > 1) or squeezes everything under `range` by `ratio` and moves what follows by
// the change. Audio under the range is played `audioRateMultiplier` times as fast; a clip that
// reaches across an end of the range is split there so that only its part under the range changes
// rate. The video clips are the caller's.
void timeWarp(DemoProject& project, const TimeRange& range, double ratio, double audioRateMultiplier);

// Gives the first clip with `clip` as id the speed `speed` (limited to 0.25 … 4), keeping its source
// span: the clip, everything under it and everything after it are warped to match. False when no
// clip has the id, the speed does not change, or the clip would become 0.05 s or shorter.
bool setSpeed(DemoProject& project, double speed, const UUID& clip);

}  // namespace vx::RippleEditing
