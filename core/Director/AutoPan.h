#pragma once
// The path of a view's centre over a recording when the view shows only part of the frame: it
// stays put while the pointer moves inside a dead zone, is dragged along past the zone's edge,
// is smoothed, and keeps the view inside the frame.

#include <span>
#include <vector>

#include "core/Metadata/CursorSample.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct AutoPan {
  static constexpr double largestDeadZone = 0.95;

  double deadZone = 0;   // fraction of the view's half-extent, 0…0.95
  double smoothing = 0;  // the cursor smoother's amount, clamped to 0…1 when used

  AutoPan() = default;
  // Clamps the dead zone to 0…0.95; the smoothing is kept as given.
  AutoPan(double deadZone, double smoothing);

  // One view centre per cursor sample, with its time and the kind arrow. `visible` is the
  // fraction of the frame's width and height the view shows (1 ÷ s for a zoom of scale s).
  std::vector<CursorSample> path(std::span<const CursorSample> cursor, UnitPoint2 visible) const;

  // The centre at `time` on a path made by `path`; the frame's centre on an empty one. Called for
  // every rendered frame: one binary search, nothing allocated.
  static UnitPoint2 centre(std::span<const CursorSample> path, double time);

  bool operator==(const AutoPan&) const = default;
};

}  // namespace vx
