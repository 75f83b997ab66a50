#pragma once
// Which clip plays a source time, for many source times at once: the answer of a scan of the clip
// list in its order (the first clip whose source span holds the time) in logarithmic time, so that
// placing every word of an hour's transcript does not walk the clip list once per word.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "core/Project/VideoClip.h"

namespace vx {

class SourceClipIndex {
 public:
  // Refers to `clips`, which must outlive the index and stay unchanged.
  explicit SourceClipIndex(std::span<const VideoClip> clips);

  // The first clip in list order with sourceStart ≤ `s` < sourceStart + sourceSpan, or none.
  const VideoClip* clipHolding(double source) const;
  // Where that clip plays `s`, as Timeline::timelineTime gives it; none when no clip holds it.
  std::optional<double> timelineTime(double forSource) const;

 private:
  std::span<const VideoClip> clips_;
  // The distinct ends of the clips' source spans, ascending; between two neighbours the same clips
  // hold every time.
  std::vector<double> bounds_;
  // The first clip holding [bounds_[k], bounds_[k + 1]), or kNone.
  std::vector<std::size_t> owners_;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
};

}  // namespace vx
