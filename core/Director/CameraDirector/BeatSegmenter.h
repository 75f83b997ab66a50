#pragma once
// Cutting a project's timeline into beats: stretches of at least minBeat seconds that start where
// the presenter starts a sentence or speaks again after a pause, where a burst of screen activity
// starts or ends, or where the screen picture changes; each measured over quarter-second slots.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/Director/CameraDirector/Beat.h"
#include "core/Project/FaceSample.h"
#include "core/Project/TimelineWord.h"
#include "core/Util/TimeRange.h"

namespace vx {
struct DemoProject;
}  // namespace vx

namespace vx::BeatSegmenter {

inline constexpr double slot = 0.25;  // seconds per slot
// The least distance between two cuts, and between the last cut and the end.
inline constexpr double minBeat = 1.5;

// One quarter second of the timeline: slot i covers [i × slot, (i + 1) × slot).
struct Slot {
  bool voiced = false;
  int clicks = 0;
  int keys = 0;
  double travel = 0;  // straight-line pointer distance from the slot's start to its end
  // A face sample lies near the slot's centre; absent when not measured.
  std::optional<bool> face;
  // That face looks into the lens; absent when not measured or without a yaw reading.
  std::optional<bool> facing;

  bool operator==(const Slot&) const = default;
};

// The words said in a stretch of the timeline, looked up by each word's midpoint. Built once for
// all the beats of a timeline, so that collecting their words is not a walk over every word per
// beat. Refers to `words`, which must outlive it.
class WordIndex {
 public:
  explicit WordIndex(std::span<const TimelineWord> words);
  // The texts of the words whose midpoint lies in [start, end), in list order, joined by spaces.
  std::string textBetween(double start, double end) const;

 private:
  std::span<const TimelineWord> words_;
  std::vector<std::pair<double, std::size_t>> byMidpoint_;  // (midpoint, list index), ascending
};

// The beats of the whole timeline in time order, contiguous from 0 to its duration; none when the
// timeline is empty or longer than a day (DocumentTime::kLongest).
std::vector<Beat> beats(const DemoProject& project);

// The slots of the timeline (at least one; only the first for a timeline longer than a day): voice from the words, or from the microphone levels
// when there are none; clicks and keys; pointer travel; faces.
std::vector<Slot> measure(const DemoProject& project, std::span<const TimelineWord> words);

// Where sentences end and speech resumes after a pause: from the words, or from the voiced slots
// when there are none.
std::vector<double> speechBoundaries(std::span<const TimelineWord> words, std::span<const Slot> slots);

// The starts and ends of runs of screen activity at least a second long.
std::vector<double> activityBoundaries(std::span<const Slot> slots);

// The measures of the beat over `range`. `sceneChanges` are timeline times, ascending.
Beat beat(const TimeRange& range, std::span<const Slot> slots, const WordIndex& words,
          std::span<const double> sceneChanges);

// The sample of `faces` (ascending by time) nearest to `t`, the earlier on a tie, when it lies
// within `within` seconds.
std::optional<FaceSample> nearest(std::span<const FaceSample> faces, double to, double within);

}  // namespace vx::BeatSegmenter
