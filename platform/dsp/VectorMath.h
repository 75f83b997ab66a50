#pragma once
// The vector loops of the audio chain: sums of squares, peaks and scaled adds over float spans.

#include <span>

namespace vx::dsp {

// Σ x², accumulated in double precision so that long blocks keep their small values.
double sumOfSquares(std::span<const float> x);
// max |x|; 0 for an empty span.
float maxMagnitude(std::span<const float> x);
// y += x × k, element by element over the shorter span.
void addScaled(std::span<float> y, std::span<const float> x, float k);

}  // namespace vx::dsp
