#pragma once
// Look settings that are fractions of a whole (smoothing, blur, volume, strength) are kept in
// 0…1 by the initialisers that make them.

namespace vx {

// 0 or less (and not-a-number) gives 0, above 1 gives 1.
constexpr double clampFraction(double value) { return !(value > 0) ? 0 : value > 1 ? 1 : value; }

}  // namespace vx
