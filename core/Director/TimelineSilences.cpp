#include "core/Director/TimelineSilences.h"

#include <algorithm>

#include "core/Director/TimelineMapping.h"
#include "core/Util/UUID.h"

namespace vx::TimelineSilences {

std::optional<std::vector<SilenceSpan>> find(const RecordingMetadata& metadata, const Timeline& timeline,
                                             const SilenceDetector& detector) {
  if (metadata.micLevels.empty()) return std::nullopt;
  const double recorded = metadata.duration > 0
                              ? metadata.duration
                              : static_cast<double>(metadata.micLevels.size()) * detector.bucketSeconds;
  std::vector<SilenceSpan> spans;
  for (const SilenceSpan& found : detector.detect(metadata, recorded)) {
    for (const TimeRange& piece : TimelineMapping::timelineRanges(found.range(), timeline)) {
      spans.push_back({UUID::random(), piece.start, piece.duration, found.isRemoved});
    }
  }
  std::ranges::stable_sort(spans, {}, &SilenceSpan::start);
  return spans;
}

}  // namespace vx::TimelineSilences
