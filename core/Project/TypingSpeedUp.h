#pragma once
// Playing the stretches of a recording in which the user typed faster: the stretches are found
// from the recorded keystrokes, and their clips are sped up with everything under and after them.

#include <vector>

#include "core/Util/TimeRange.h"

namespace vx {
struct DemoProject;
}  // namespace vx

namespace vx::TypingSpeedUp {

// What the panel, the editor's command and the agent count as a typing stretch.
constexpr double kMinimumStretch = 2;
constexpr double kMaximumGap = 1;
// A factor this small or smaller, or a range this short or shorter, speeds nothing up.
constexpr double kSmallestFactor = 1.001;
constexpr double kShortestRange = 0.05;

// The runs of typed keystrokes (shortcuts are commands, not typing) with no pause longer than
// `maxGap`, lasting at least `minDuration`, as timeline ranges in time order. A run whose first or
// last key was cut out is left out, and so is one that the timeline has already shrunk below half
// of `minDuration`.
std::vector<TimeRange> typingStretches(const DemoProject& project, double minDuration, double maxGap);

// Plays the clips inside `range` `factor` times as fast as they play now (at most 4 times normal
// speed), split at the range's ends. True when any clip changed; otherwise the document is as it
// was.
bool speedUp(DemoProject& project, const TimeRange& range, double factor);

// The same for any positive factor other than 1, slowing the range down below 1 (within the
// speeds a clip may have).
bool changeRate(DemoProject& project, const TimeRange& range, double factor);

// Speeds up every typing stretch (at least 2 s, gaps of at most 1 s) by `factor`, the latest first
// so that the earlier ones keep their times. Gives the number of stretches that were sped up.
int speedUpTyping(DemoProject& project, double factor);

}  // namespace vx::TypingSpeedUp
