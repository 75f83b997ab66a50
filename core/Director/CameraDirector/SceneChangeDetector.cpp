#include "core/Director/CameraDirector/SceneChangeDetector.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vx::SceneChangeDetector {

namespace {

// The threshold never drops below this distance, however still the picture.
constexpr double kLeastThreshold = 0.15;
// A change clears the median by this many spreads, the spread taken as at least kLeastSpread.
constexpr double kSpreads = 6;
constexpr double kLeastSpread = 0.01;
// Within the gap, a later peak replaces the last one only when this much stronger.
constexpr double kReplaceRatio = 1.5;

}  // namespace

double median(std::span<const double> values) {
  if (values.empty()) return 0;
  std::vector<double> sorted(values.begin(), values.end());
  // A distance that is not a number sorts last rather than breaking the sort's ordering.
  std::sort(sorted.begin(), sorted.end(),
            [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
  const std::size_t mid = sorted.size() / 2;
  return sorted.size() % 2 == 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

std::vector<double> peaks(std::span<const double> times, std::span<const double> distances, double minGap) {
  const std::size_t n = std::min(times.size(), distances.size());
  if (n < 3) return {};
  const std::span<const double> measured = distances.subspan(1, n - 1);
  const double m = median(measured);
  std::vector<double> deviations;
  deviations.reserve(measured.size());
  for (double x : measured) deviations.push_back(std::fabs(x - m));
  const double spread = median(deviations);
  const double threshold = std::max({kLeastThreshold, 2 * m, m + kSpreads * std::max(spread, kLeastSpread)});

  std::vector<double> found;
  double lastStrength = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (!(distances[i] > threshold)) continue;
    if (!found.empty() && times[i] - found.back() < minGap) {
      if (distances[i] > kReplaceRatio * lastStrength) {
        found.back() = times[i];
        lastStrength = distances[i];
      }
      continue;
    }
    found.push_back(times[i]);
    lastStrength = distances[i];
  }
  return found;
}

}  // namespace vx::SceneChangeDetector
