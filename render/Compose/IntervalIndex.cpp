#include "render/Compose/IntervalIndex.h"

#include <algorithm>
#include <cmath>

namespace vx {

IntervalIndex::IntervalIndex(std::span<const Span> spans) {
  order_.reserve(spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Span& s = spans[i];
    if (std::isnan(s.start) || std::isnan(s.end) || s.end < s.start) continue;
    order_.push_back(i);
  }
  std::ranges::stable_sort(order_, [&](std::size_t a, std::size_t b) { return spans[a].start < spans[b].start; });
  starts_.reserve(order_.size());
  reach_.reserve(order_.size());
  for (const std::size_t i : order_) {
    starts_.push_back(spans[i].start);
    reach_.push_back(reach_.empty() ? spans[i].end : std::max(reach_.back(), spans[i].end));
  }
}

IntervalIndex::Range IntervalIndex::candidates(double from, double to) const {
  // Items past `last` start after `to`; items before `first` all end before `from`.
  const auto last = std::upper_bound(starts_.begin(), starts_.end(), to) - starts_.begin();
  const auto first = std::lower_bound(reach_.begin(), reach_.begin() + last, from) - reach_.begin();
  return {static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
}

}  // namespace vx
