#pragma once
// The three rules by which spans, times and clip-like pieces on the timeline follow a removed time
// range: what comes before the cut stays, what comes after it moves back by the cut's length, and
// what overlapped it keeps only its parts outside.

#include <optional>
#include <vector>

#include "core/Util/TimeRange.h"

namespace vx::TimelineMath {

// A span or piece that a cut leaves this short or shorter is dropped.
constexpr double kShortestRemainder = 0.001;

// A clip-like stretch: where it plays, where its material begins, and for how long.
struct Piece {
  double start = 0;        // timeline seconds
  double sourceStart = 0;  // seconds into its file
  double duration = 0;     // timeline seconds
  bool operator==(const Piece&) const = default;
};

// The span (start, duration) after `removing` is cut out, or none when it disappears. A span that
// the cut does not overlap is only moved; one that overlaps it keeps its parts before and after.
std::optional<TimeRange> map(double start, double duration, const TimeRange& removing);

// `time` after `removing` is cut out; none when it lay inside the cut.
std::optional<double> map(double time, const TimeRange& removing);

// What remains of a clip-like stretch after `removing` is cut out, in timeline order: the head
// before the cut and the tail that continues at the cut's start with the material that played at
// its end. `speed` is the seconds of material played per timeline second.
std::vector<Piece> split(double start, double sourceStart, double duration, const TimeRange& removing,
                         double speed = 1);

}  // namespace vx::TimelineMath
