#pragma once
// Timed switches (layout cues, camera moves): the switch in force at a time and the one it blends
// in from. Lists need not be stored in order; they are taken as if sorted by time, stably, so a
// later list entry wins among equal times. Runs for every frame: one pass, nothing allocated.

#include <cstddef>
#include <optional>
#include <span>

#include "core/Util/Easing.h"

namespace vx::TimedSwitches {

// A switch at or before this time applies at once, without a blend from what came before.
inline constexpr double kImmediate = 0.001;

struct InForce {
  std::optional<std::size_t> current;   // index of the switch in force
  std::optional<std::size_t> previous;  // index of the switch before it in time order
};

template <class T, class TimeOf>
InForce at(std::span<const T> items, double t, TimeOf timeOf) {
  InForce found;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const double ti = timeOf(items[i]);
    if (ti <= t && (!found.current || ti >= timeOf(items[*found.current]))) found.current = i;
  }
  if (!found.current) return found;
  const std::size_t c = *found.current;
  const double tc = timeOf(items[c]);
  for (std::size_t j = 0; j < items.size(); ++j) {
    const double tj = timeOf(items[j]);
    const bool before = tj < tc || (tj == tc && j < c);
    if (before && (!found.previous || tj >= timeOf(items[*found.previous]))) found.previous = j;
  }
  return found;
}

// How far a switch made at `switchTime` has blended in at `t` over `transition` seconds, eased
// smoothly; nothing once it is complete or when it applies at once.
inline std::optional<double> blendProgress(double switchTime, double t, double transition) {
  if (switchTime <= kImmediate) return std::nullopt;
  const double x = (t - switchTime) / transition;
  if (x >= 1) return std::nullopt;
  return apply(Easing::smooth, x);
}

}  // namespace vx::TimedSwitches
