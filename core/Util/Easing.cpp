#include "core/Util/Easing.h"

#include <cmath>

namespace vx {

namespace {
// 2π/0.9: one oscillation every 0.09 of the progress.
constexpr double kSpringAngular = 6.981317007977318;
// The overshoot of `anticipate`, 1.70158 × 1.525, with c + 1 and 2·(c + 1) written out.
constexpr double kAnticipate = 2.5949095;
constexpr double kAnticipatePlusOne = 3.5949095;
constexpr double kAnticipateTwicePlusOne = 7.189819;
}  // namespace

double apply(Easing curve, double progress) {
  const double p = progress > 0 ? (progress > 1 ? 1 : progress) : 0;
  switch (curve) {
    case Easing::linear:
      return p;
    case Easing::easeIn:
      return p * p * p;
    case Easing::easeOut: {
      const double q = 1 - p;
      return 1 - q * q * q;
    }
    case Easing::smooth: {
      if (p < 0.5) return 4 * p * p * p;
      const double q = 2 - 2 * p;
      return 1 - 0.5 * q * q * q;
    }
    case Easing::spring:
      if (p == 0) return 0;
      if (p == 1) return 1;
      return 1 + std::exp2(-9 * p) * std::sin((10 * p - 0.75) * kSpringAngular);
    case Easing::anticipate: {
      if (p < 0.5) {
        const double d = 2 * p;
        return 0.5 * d * d * (kAnticipateTwicePlusOne * p - kAnticipate);
      }
      const double q = 2 * p - 2;
      return 0.5 * (q * q * (kAnticipatePlusOne * q + kAnticipate) + 2);
    }
  }
  return p;
}

}  // namespace vx
