#include "core/Project/AddedSpan.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

std::optional<AddedSpan> AddedSpan::inFreeStretch(double at, double usual, double shortest, double length,
                                                   std::span<const AddedSpan> taken, double gap,
                                                   double latestStart) {
  const double margin = std::isfinite(gap) ? std::max(gap, 0.0) : 0.0;
  const double end = std::isfinite(length) && length > 0 ? length : std::numeric_limits<double>::infinity();
  const auto from = [&](const AddedSpan& span) { return span.start - margin; };
  const auto until = [&](const AddedSpan& span) { return span.start + std::max(span.duration, 0.0) + margin; };
  double s = std::isfinite(at) ? std::max(at, 0.0) : 0.0;
  // Each pass moves past at least one taken span, so as many passes as spans (and one more) end it.
  for (std::size_t pass = 0; pass <= taken.size(); ++pass) {
    for (bool moved = true; moved;) {
      moved = false;
      for (const AddedSpan& span : taken) {
        if (from(span) <= s && s < until(span)) {
          s = until(span);
          moved = true;
        }
      }
    }
    if (!(s < latestStart) || !(s < end)) return std::nullopt;
    double stretchStart = 0, stretchEnd = end;
    for (const AddedSpan& span : taken) {
      if (until(span) <= s) stretchStart = std::max(stretchStart, until(span));
      if (from(span) > s) stretchEnd = std::min(stretchEnd, from(span));
    }
    const AddedSpan span = std::isfinite(stretchEnd) ? placed(s, usual, stretchEnd, stretchStart)
                                                     : AddedSpan{s, std::max(usual, kShortest)};
    if (span.duration >= shortest && span.start + span.duration <= stretchEnd + 1e-9) return span;
    // Too short: on past the span that ends the stretch.
    s = stretchEnd;
  }
  return std::nullopt;
}

}  // namespace vx
