#pragma once
// A stretch of the recording that silence detection found silent, on the timeline.

#include <cstddef>
#include <functional>

#include "core/Util/JSONCoding.h"
#include "core/Util/TimeRange.h"
#include "core/Util/UUID.h"

namespace vx {

struct SilenceSpan {
  UUID id;
  double start = 0;  // timeline seconds
  double duration = 0;
  // Marked for removal; detection marks every span it finds.
  bool isRemoved = false;

  // A negative duration counts as none.
  TimeRange range() const { return {start, duration > 0 ? duration : 0}; }

  static SilenceSpan decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const SilenceSpan&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::SilenceSpan> {
  std::size_t operator()(const vx::SilenceSpan& span) const noexcept;
};
