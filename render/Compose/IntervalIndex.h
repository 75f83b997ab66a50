#pragma once
// Finds the items of a list whose time spans may hold a time, by binary search over the spans
// sorted once by start: the per-frame lookups of the frame composer (clips, overlays, caption
// cues, zooms, covered regions) use it instead of walking their whole list. Queries allocate
// nothing.

#include <cstddef>
#include <span>
#include <vector>

namespace vx {

class IntervalIndex {
 public:
  // A span from `start` to `end`; whether either end belongs to it is the caller's test.
  struct Span {
    double start = 0;
    double end = 0;
  };
  // The candidates of a query: positions into `order()`, from `first` up to (not including) `last`.
  struct Range {
    std::size_t first = 0;
    std::size_t last = 0;
  };

  IntervalIndex() = default;
  // One span per list item, in list order. An item whose start or end is not a number can hold no
  // time and is left out; so is one that ends before it starts.
  explicit IntervalIndex(std::span<const Span> spans);

  // Every item that may hold a time from `from` to `to` lies in the range: its start is at most
  // `to` and its end at least `from`. The caller tests each one exactly.
  Range candidates(double from, double to) const;
  Range candidates(double at) const { return candidates(at, at); }

  // The list index of the item at a position of a range.
  std::size_t item(std::size_t position) const { return order_[position]; }
  std::span<const std::size_t> order() const { return order_; }
  bool empty() const { return order_.empty(); }

  // The lowest list index in `range` that `holds`, or `none`.
  template <class Holds>
  std::size_t firstHolding(Range range, Holds holds) const {
    std::size_t best = none;
    for (std::size_t k = range.first; k < range.last; ++k) {
      const std::size_t i = order_[k];
      if (i < best && holds(i)) best = i;
    }
    return best;
  }

  // Calls `visit` with every list index in `range` that `holds`, in list order. The range is small
  // (the items around one time), so it is walked once per item found rather than sorted into a
  // buffer.
  template <class Holds, class Visit>
  void forEachHolding(Range range, Holds holds, Visit visit) const {
    std::size_t after = none;
    for (;;) {
      std::size_t best = none;
      for (std::size_t k = range.first; k < range.last; ++k) {
        const std::size_t i = order_[k];
        if ((after == none || i > after) && i < best && holds(i)) best = i;
      }
      if (best == none) return;
      visit(best);
      after = best;
    }
  }

  static constexpr std::size_t none = static_cast<std::size_t>(-1);

 private:
  std::vector<std::size_t> order_;  // list indices, stably sorted by start
  std::vector<double> starts_;      // the starts in that order
  std::vector<double> reach_;       // the largest end up to each position: never decreasing
};

}  // namespace vx
