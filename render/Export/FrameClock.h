#pragma once
// The fixed clock every export output shares: how long the export is, how many frame slots it
// has, where each slot sits on the presentation clock and which moment of the recording it shows.
// Pure arithmetic over the project; nothing here allocates.

#include <cstdint>
#include <optional>

namespace vx {

struct DemoProject;
struct ExportSettings;
struct VideoClip;

namespace FrameClock {

// Exports are never shorter than this.
inline constexpr double kMinimumDuration = 0.05;

// The timeline, lengthened by a longer voiceover, plus the non-empty title cards; at least 0.05 s.
double effectiveDuration(const DemoProject& project);

// fps × duration to the nearest whole number (halves away from zero), at least 1.
std::int64_t frameCount(std::int64_t fps, double duration);

// Where slot `n` falls and what it shows.
struct Slot {
  double presentationTime = 0;
  // The recording's time: the clip's source time, or the timeline time itself where no clip plays
  // (before 0 in the intro).
  double sourceTime = 0;
  // The clip playing then (the last one past the end), or nothing in the intro and in gaps.
  const VideoClip* clip = nullptr;
};

// Slot `n` at `step` seconds per frame (1/fps, computed once by the caller).
Slot slot(const DemoProject& project, std::int64_t n, double step);
// The same for a presentation time.
Slot at(const DemoProject& project, double presentationTime);

}  // namespace FrameClock

}  // namespace vx
