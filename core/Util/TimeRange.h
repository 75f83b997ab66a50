#pragma once
// A span of seconds: start included, end excluded.

#include "core/Util/JSONCoding.h"

namespace vx {

struct TimeRange {
  double start = 0;
  double duration = 0;

  double end() const { return start + duration; }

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
