#include "core/Project/AddedSpan.h"

#include <algorithm>
#include <cmath>

namespace vx {

AddedSpan AddedSpan::placed(double at, double usual, double length, double earliest) {
  const double floor = std::isfinite(earliest) ? std::max(earliest, 0.0) : 0.0;
  const double from = std::isfinite(at) ? std::max(at, floor) : floor;
  const double wanted = std::isfinite(usual) ? std::max(usual, kShortest) : kShortest;
  if (!std::isfinite(length) || length <= 0) return AddedSpan{from, wanted};
  const double start =
      std::clamp(from, std::min(floor, length), std::max(length - wanted, std::min(floor, length)));
  return AddedSpan{start, std::max(std::min(wanted, length - start), kShortest)};
}

AddedSpan AddedSpan::reachingEnd(double at, double length, double shortest) {
  const double from = std::isfinite(at) ? std::max(at, 0.0) : 0.0;
  const double rest = std::isfinite(length) ? length - from : 0.0;
  return placed(from, std::max(rest, shortest), length);
}

}  // namespace vx
