#pragma once
// Small arithmetic the frame composer's steps share: the smooth step and tracks sampled every
// 0.1 s.

#include <algorithm>
#include <cmath>
#include <vector>

namespace vx::ComposeMath {

// The interval of the composer's tracks (speech presence, dodge plan).
inline constexpr double kTrackInterval = 0.1;

// x² (3 − 2x) of x held to 0…1.
inline double smoothStep(double x) {
  const double v = std::clamp(x, 0.0, 1.0);
  return v * v * (3 - 2 * v);
}

// A track with one value per 0.1 s, read at `at` seconds: linear between entries, held at both
// ends. The track is not empty.
inline double sampleTrack(const std::vector<double>& track, double at) {
  const double x = std::max(at / kTrackInterval, 0.0);
  const double fi = std::min(std::floor(x), static_cast<double>(track.size() - 1));
  const auto i = static_cast<std::size_t>(fi);
  const std::size_t j = std::min(i + 1, track.size() - 1);
  return track[i] + (track[j] - track[i]) * std::clamp(x - fi, 0.0, 1.0);
}

}  // namespace vx::ComposeMath
