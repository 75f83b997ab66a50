#include "core/Project/LanePacking.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vx::LanePacking {

namespace {

std::vector<Span> sortedByStart(std::vector<Span> spans) {
  std::stable_sort(spans.begin(), spans.end(),
                   [](const Span& a, const Span& b) { return a.start < b.start; });
  return spans;
}

}  // namespace

double resolve(double desired, double duration, const UUID& movingID, std::span<const Span> lane,
               double limit, double gap) {
  std::vector<Span> others;
  others.reserve(lane.size());
  for (const Span& s : lane)
    if (s.id != movingID) others.push_back(s);
  others = sortedByStart(std::move(others));

  const double maxStart = std::max(limit - duration, 0.0);
  const auto limited = [&](double start) { return std::min(std::max(start, 0.0), maxStart); };
  // Spans exactly `gap` apart do not conflict.
  const auto conflicts = [&](const Span& o, double x) {
    return o.start + o.duration + gap > x && o.start < x + duration + gap;
  };
  const auto firstConflict = [&](double x) {
    return std::find_if(others.begin(), others.end(), [&](const Span& o) { return conflicts(o, x); });
  };
  const auto isFree = [&](double x) { return firstConflict(x) == others.end(); };

  const double candidate = limited(desired);
  const auto hit = firstConflict(candidate);
  if (hit == others.end()) return candidate;

  const double before = hit->start - duration - gap;
  const double after = hit->end() + gap;
  const bool beforeFree = before >= 0 && isFree(before);
  const bool afterFree = after <= maxStart && isFree(after);

  double choice = candidate;
  if (beforeFree && afterFree) {
    choice = std::abs(before - desired) <= std::abs(after - desired) ? before : after;
  } else if (beforeFree) {
    choice = before;
  } else if (afterFree) {
    choice = after;
  } else {
    const auto current =
        std::find_if(lane.begin(), lane.end(), [&](const Span& s) { return s.id == movingID; });
    if (current != lane.end()) choice = current->start;
  }
  return limited(choice);
}

bool hasOverlap(std::span<const Span> spans, double gap) {
  const std::vector<Span> sorted = sortedByStart({spans.begin(), spans.end()});
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i].start < sorted[i - 1].end() - gap) return true;
  }
  return false;
}

}  // namespace vx::LanePacking
