#pragma once
// A span of seconds: start included, end excluded.

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "core/Util/JSONCoding.h"

namespace vx {

struct TimeRange {
  double start = 0;
  double duration = 0;

  // The range made in code: a negative or undefined duration becomes 0. Brace initialisation and
  // reading JSON keep the duration as given.
  static constexpr TimeRange make(double start, double duration) {
    return {start, duration > 0 ? duration : 0};
  }
  static constexpr TimeRange zero() { return {0, 0}; }

  constexpr double end() const { return start + duration; }

  // Ranges that follow each other without a gap never both contain the same time.
  constexpr bool contains(double t) const { return start <= t && t < end(); }

  // Ranges that only touch do not intersect.
  constexpr bool intersects(const TimeRange& other) const {
    return start < other.end() && other.start < end();
  }

  // How far t is through the range, 0…1; an empty range is 1 from its start on.
  constexpr double progress(double t) const {
    if (duration > 0) {
      const double p = (t - start) / duration;
      return p < 0 ? 0 : p > 1 ? 1 : p;
    }
    return t >= start ? 1 : 0;
  }

  // The smallest range covering both, gap included. (`union` is a C++ keyword.)
  constexpr TimeRange unionWith(const TimeRange& other) const {
    const double s = start < other.start ? start : other.start;
    const double e = end() > other.end() ? end() : other.end();
    return {s, e - s > 0 ? e - s : 0};
  }

  // Sorted by start (stable), with overlapping ranges and ranges less than a microsecond apart
  // joined.
  static std::vector<TimeRange> merged(std::span<const TimeRange> ranges);
  // The same, joining a range that starts at most `joinGap` seconds after the joined ones end.
  static std::vector<TimeRange> merged(std::span<const TimeRange> ranges, double joinGap);

  static TimeRange decode(const JSONReader& r) {
    // Reading keeps a stored negative duration as it is.
    TimeRange t;
    t.start = r.required<double>("start");
    t.duration = r.required<double>("duration");
    return t;
  }
  void encode(JSONWriter& w) const {
    w.set("start", start);
    w.set("duration", duration);
  }
  bool operator==(const TimeRange&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::TimeRange> {
  std::size_t operator()(const vx::TimeRange& r) const noexcept {
    // 0.0 and -0.0 compare equal, so they must hash alike.
    const std::size_t hs = std::hash<double>{}(r.start == 0 ? 0.0 : r.start);
    const std::size_t hd = std::hash<double>{}(r.duration == 0 ? 0.0 : r.duration);
    return hs * 31 + hd;
  }
};
