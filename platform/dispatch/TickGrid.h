#pragma once
// The grid a steady timer keeps to: the tick after one that has just run, skipping those that
// fell due while it ran rather than running them in a burst.

#include <chrono>

namespace vx::TickGrid {

// `previous` + `interval` when that is still ahead of `now`; otherwise the first tick of the grid
// `previous` + k·`interval` after `now`.
constexpr std::chrono::nanoseconds next(std::chrono::nanoseconds previous, std::chrono::nanoseconds interval,
                                        std::chrono::nanoseconds now) {
  auto due = previous + interval;
  if (due <= now) due += ((now - due) / interval + 1) * interval;
  return due;
}

}  // namespace vx::TickGrid
