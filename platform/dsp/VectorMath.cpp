#include "platform/dsp/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace vx::dsp {

double sumOfSquares(std::span<const float> x) {
  // Four partial sums let the compiler keep the loop in vector registers.
  double s[4] = {0, 0, 0, 0};
  std::size_t i = 0;
  for (; i + 4 <= x.size(); i += 4) {
    for (int k = 0; k < 4; ++k) s[k] += static_cast<double>(x[i + k]) * x[i + k];
  }
  for (; i < x.size(); ++i) s[0] += static_cast<double>(x[i]) * x[i];
  return (s[0] + s[1]) + (s[2] + s[3]);
}

float maxMagnitude(std::span<const float> x) {
  float m = 0;
  for (float v : x) m = std::max(m, std::fabs(v));
  return m;
}

void addScaled(std::span<float> y, std::span<const float> x, float k) {
  const std::size_t n = std::min(y.size(), x.size());
  for (std::size_t i = 0; i < n; ++i) y[i] += x[i] * k;
}

}  // namespace vx::dsp
