#include "core/Project/FaceTrack.h"

#include <algorithm>
#include <cmath>

namespace vx::FaceTrack {

namespace {
// Keeps a pair of samples at one time, and a zero window, from dividing by zero.
constexpr double kEpsilon = 1e-9;
constexpr std::size_t kFewestToSmooth = 3;
}  // namespace

std::optional<UnitPoint2> centre(std::span<const FaceSample> samples, double time) {
  if (samples.empty()) return std::nullopt;
  if (time <= samples.front().t) return samples.front().centre();
  if (time >= samples.back().t) return samples.back().centre();
  std::size_t lo = 0;
  std::size_t hi = samples.size() - 1;
  while (hi - lo >= 2) {
    const std::size_t mid = (lo + hi) / 2;
    if (time >= samples[mid].t) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const double f = (time - samples[lo].t) / std::max(samples[hi].t - samples[lo].t, kEpsilon);
  return UnitPoint2::lerp(samples[lo].centre(), samples[hi].centre(), f);
}

std::vector<FaceSample> smoothed(std::span<const FaceSample> samples, double window) {
  std::vector<FaceSample> out(samples.begin(), samples.end());
  if (samples.size() < kFewestToSmooth) return out;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double ti = samples[i].t;
    std::size_t first = i;
    while (first > 0 && ti - samples[first - 1].t <= window) --first;
    double weights = 0;
    double cx = 0, cy = 0, width = 0, height = 0;
    for (std::size_t k = first; k < samples.size() && samples[k].t - ti <= window; ++k) {
      const double w = 1 - std::fabs(samples[k].t - ti) / (window + kEpsilon);
      const NormalizedRect& box = samples[k].rect;
      const UnitPoint2 c = box.center();
      weights += w;
      cx += w * c.x;
      cy += w * c.y;
      width += w * box.width;
      height += w * box.height;
    }
    if (!(weights > 0)) continue;
    cx /= weights;
    cy /= weights;
    width /= weights;
    height /= weights;
    out[i].rect = {cx - width / 2, cy - height / 2, width, height};
  }
  return out;
}

}  // namespace vx::FaceTrack
