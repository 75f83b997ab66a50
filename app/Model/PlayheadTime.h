#pragma once
// The editor's one conversion between the preview's playhead (presentation time: intro card,
// timeline, outro card) and timeline time, on which lanes, cues, moves, regions and words live.
// Every command that acts at the playhead goes through here once; nothing treats a playhead value
// as a timeline time directly.

namespace vx {
struct DemoProject;
}  // namespace vx

namespace vx::PlayheadTime {

// The timeline time shown at `playhead`, held to 0 … the timeline's length (inside the intro it is
// 0, inside the outro the end). A value that is not a number gives 0.
double timelineTime(const DemoProject& project, double playhead);

// The playhead that shows timeline time `time` (the time plus the intro), held to the timeline.
// A value that is not a number gives the timeline's start.
double playhead(const DemoProject& project, double time);

}  // namespace vx::PlayheadTime
