#pragma once
// The One-Euro low-pass filter over a pointer position: each coordinate keeps its own derivative
// estimate, so its cutoff rises with its own speed and slow drifts are calmed while quick moves
// follow without lag.

#include "core/Util/UnitPoint2.h"

namespace vx {

struct OneEuroFilter {
  // The derivative is always filtered at 1 Hz: a time constant of 1 ÷ 2π seconds.
  static constexpr double derivativeTimeConstant = 0.15915494309189535;

  double minCutoff = 1;  // Hz, the cutoff of a pointer at rest
  double beta = 0;       // how fast the cutoff rises with speed

  UnitPoint2 value;       // x̂, the filtered position
  UnitPoint2 derivative;  // dx̂, per second
  bool operator==(const OneEuroFilter&) const = default;

  // Starts over at `position` with no speed: the first sample, and any sample whose time does not
  // come after the one before.
  void reset(UnitPoint2 position) {
    value = position;
    derivative = {};
  }

  // Takes in `position`, `elapsed` seconds (> 0) after the previous one; gives the new x̂.
  UnitPoint2 advance(UnitPoint2 position, double elapsed);
};

}  // namespace vx
