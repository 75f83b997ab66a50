#pragma once
// Finds the pauses of a recording, where the microphone stays quiet and nobody clicks, types or
// moves the pointer, and tells whether a microphone track holds speech at all. Times are seconds
// of the recording.

#include <span>
#include <vector>

#include "core/Metadata/RecordingMetadata.h"
#include "core/Project/SilenceSpan.h"
#include "core/Util/TimeRange.h"

namespace vx {

struct SilenceDetector {
  // Pointer travel, in unit coordinates, that counts as a move.
  static constexpr double pointerTravel = 0.012;

  float threshold = 0.018f;      // a level below this is quiet
  double minimumDuration = 1.2;  // seconds of quiet, before trimming, that make a pause
  double padding = 0.25;         // seconds kept around activity; half of it inside a pause's edges
  double bucketSeconds = 0.1;    // seconds one level stands for, for the speech test

  // The removable pauses in 0…`duration`, in time order, each with a new id and marked removed.
  std::vector<SilenceSpan> detect(const RecordingMetadata& metadata, double duration) const;

  // Whether at least `minimumSpeech` seconds of the levels are at or above the threshold.
  bool containsSpeech(std::span<const float> levels, double minimumSpeech) const;

  // The runs of quiet levels, the levels spread evenly over `duration`.
  std::vector<TimeRange> quietRanges(std::span<const float> levels, double duration) const;

  // The times of clicks, keystrokes and pointer moves of more than `minTravel` from where the
  // pointer last counted as moving, ascending.
  static std::vector<double> activityTimes(const RecordingMetadata& metadata, double minTravel);

  bool operator==(const SilenceDetector&) const = default;
};

}  // namespace vx
