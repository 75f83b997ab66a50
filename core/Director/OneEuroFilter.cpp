#include "core/Director/OneEuroFilter.h"

#include <cmath>
#include <numbers>

namespace vx {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The smoothing factor of a first-order low-pass with time constant `tau` over one step.
double smoothingFactor(double tau, double step) { return 1 / (tau / step + 1); }

struct AxisState {
  double value;
  double derivative;
};

AxisState advanceAxis(AxisState s, double p, double rate, double step, double minCutoff, double beta) {
  const double alphaD = smoothingFactor(OneEuroFilter::derivativeTimeConstant, step);
  const double derivative = s.derivative * (1 - alphaD) + alphaD * (rate * (p - s.value));
  const double cutoff = std::fabs(derivative) * beta + minCutoff;
  const double alpha = smoothingFactor(1 / (cutoff * kTwoPi), step);
  return {p * alpha + (1 - alpha) * s.value, derivative};
}

}  // namespace

UnitPoint2 OneEuroFilter::advance(UnitPoint2 position, double elapsed) {
  const double rate = 1 / elapsed;
  const double step = 1 / rate;
  const AxisState x = advanceAxis({value.x, derivative.x}, position.x, rate, step, minCutoff, beta);
  const AxisState y = advanceAxis({value.y, derivative.y}, position.y, rate, step, minCutoff, beta);
  value = {x.value, y.value};
  derivative = {x.derivative, y.derivative};
  return value;
}

}  // namespace vx
