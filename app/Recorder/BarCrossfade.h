#pragma once
// How a look that goes and the one that comes share a change of the recorder bar: the going one is
// gone before the coming one shows, so two layouts (or two titles of one item) are never drawn over
// each other, and a wider layout on its way out is never seen cut at the bar's edge.

#include <algorithm>

namespace vx::BarCrossfade {

// The going look is gone once its opacity has fallen to this; the coming one shows from here on.
inline constexpr double kGoneBy = 0.6;
inline constexpr double kShowsFrom = 0.4;

// The opacity drawn for a look whose own fade stands at `opacity` (0…1).
inline double shown(double opacity, bool going) {
  const double o = std::clamp(opacity, 0.0, 1.0);
  return going ? std::clamp((o - kGoneBy) / (1 - kGoneBy), 0.0, 1.0)
               : std::clamp((o - kShowsFrom) / (1 - kShowsFrom), 0.0, 1.0);
}

}  // namespace vx::BarCrossfade
