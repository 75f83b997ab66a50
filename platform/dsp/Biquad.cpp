#include "platform/dsp/Biquad.h"

#include <cmath>
#include <numbers>

namespace vx::dsp {

BiquadCoefficients BiquadCoefficients::highPass(double cornerHz, double sampleRate) {
  const double w = 2 * std::numbers::pi * cornerHz / sampleRate;
  const double alpha = std::sin(w) / 1.414;
  const double a0 = 1 + alpha;
  const double c = std::cos(w);
  return {static_cast<float>((1 + c) / 2 / a0), static_cast<float>(-(1 + c) / a0),
          static_cast<float>((1 + c) / 2 / a0), static_cast<float>(-2 * c / a0),
          static_cast<float>((1 - alpha) / a0)};
}

BiquadCoefficients BiquadCoefficients::peaking(double centreHz, double sampleRate, double a,
                                               double alphaDivisor) {
  const double w = 2 * std::numbers::pi * centreHz / sampleRate;
  const double alpha = std::sin(w) / alphaDivisor;
  const double a0 = 1 + alpha / a;
  const double c = std::cos(w);
  return {static_cast<float>((1 + alpha * a) / a0), static_cast<float>(-2 * c / a0),
          static_cast<float>((1 - alpha * a) / a0), static_cast<float>(-2 * c / a0),
          static_cast<float>((1 - alpha / a) / a0)};
}

void BiquadFilter::process(std::span<float> samples) {
  float z1 = z1_, z2 = z2_;
  const BiquadCoefficients c = c_;
  for (float& x : samples) {
    const float in = x;
    const float y = c.b0 * in + z1;
    z1 = c.b1 * in - c.a1 * y + z2;
    z2 = c.b2 * in - c.a2 * y;
    x = y;
  }
  z1_ = z1;
  z2_ = z2;
}

}  // namespace vx::dsp
