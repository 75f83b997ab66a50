#include "core/Project/LoupeResolver.h"

namespace vx::LoupeResolver {

namespace {
constexpr double kMinimumPresence = 0.001;
// The lens starts at 55 % of its size and grows by the rest as it fades in.
constexpr double kStartingRadius = 0.55;
constexpr double kRadiusGrowth = 0.45;
}  // namespace

std::optional<LoupeState> resolve(std::span<const ZoomEvent> events, double at, ZoomCentreFunction centre) {
  const ZoomEvent* chosen = nullptr;
  double best = kMinimumPresence;
  for (const ZoomEvent& e : events) {
    if (!e.liesInside(at) || e.style != ZoomStyle::loupe) continue;
    const double w = e.envelope(at);
    if (w > best) {
      chosen = &e;
      best = w;
    }
  }
  if (chosen == nullptr) return std::nullopt;
  const double w = best;
  return LoupeState{centre.centre(*chosen, at).clamped(),
                    (kRadiusGrowth * w + kStartingRadius) * chosen->loupeSize, 1 + (chosen->scale - 1) * w,
                    w};
}

}  // namespace vx::LoupeResolver
