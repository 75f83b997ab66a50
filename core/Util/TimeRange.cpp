#include "core/Util/TimeRange.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {
// Ranges that start within this of the previous end are joined to it.
constexpr double kJoinTolerance = 0.000001;
}  // namespace

std::vector<TimeRange> TimeRange::merged(std::span<const TimeRange> ranges) {
  return merged(ranges, kJoinTolerance);
}

std::vector<TimeRange> TimeRange::merged(std::span<const TimeRange> ranges, double joinGap) {
  std::vector<TimeRange> sorted(ranges.begin(), ranges.end());
  // Undefined starts sort last, so the comparison stays a strict weak order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const TimeRange& a, const TimeRange& b) {
    return a.start < b.start || (!std::isnan(a.start) && std::isnan(b.start));
  });
  std::vector<TimeRange> result;
  result.reserve(sorted.size());
  for (const TimeRange& r : sorted) {
    if (!result.empty() && r.start <= result.back().end() + joinGap) {
      TimeRange& last = result.back();
      const double e = std::max(last.end(), r.end());
      last.duration = std::max(0.0, e - last.start);
    } else {
      result.push_back(r);
    }
  }
  return result;
}

}  // namespace vx
