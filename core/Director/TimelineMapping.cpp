#include "core/Director/TimelineMapping.h"

#include <algorithm>
#include <optional>

#include "core/Project/SourceClipIndex.h"

namespace vx::TimelineMapping {

RecordingMetadata onTimeline(const RecordingMetadata& metadata, const Timeline& timeline) {
  RecordingMetadata mapped = metadata;
  const SourceClipIndex index(timeline.clips);

  std::vector<ClickEvent> clicks;
  clicks.reserve(metadata.clicks.size());
  for (const ClickEvent& click : metadata.clicks) {
    const std::optional<double> t = index.timelineTime(click.t);
    if (!t) continue;
    ClickEvent& moved = clicks.emplace_back(click);
    moved.t = *t;
    if (click.dragEnd) moved.dragEnd = index.timelineTime(*click.dragEnd).value_or(*t);
  }
  mapped.clicks.assign(std::move(clicks));

  std::vector<KeystrokeEvent> keystrokes;
  keystrokes.reserve(metadata.keystrokes.size());
  for (const KeystrokeEvent& key : metadata.keystrokes) {
    const std::optional<double> t = index.timelineTime(key.t);
    if (!t) continue;
    keystrokes.emplace_back(key).t = *t;
  }
  mapped.keystrokes.assign(std::move(keystrokes));
  return mapped;
}

RecordingMetadata narrated(const RecordingMetadata& metadata, const Timeline& timeline) {
  RecordingMetadata timed = onTimeline(metadata, timeline);
  std::vector<AppFocusSpan> spans;
  for (const AppFocusSpan& span : metadata.appSpans) {
    for (const TimeRange& piece : timelineRanges({span.t, span.duration}, timeline)) {
      AppFocusSpan& moved = spans.emplace_back(span);
      moved.t = piece.start;
      moved.duration = piece.duration;
    }
  }
  timed.appSpans = std::move(spans);
  return timed;
}

std::vector<TimeRange> timelineRanges(const TimeRange& source, const Timeline& timeline) {
  std::vector<TimeRange> pieces;
  if (!(source.duration > 0)) return pieces;
  for (const VideoClip& clip : timeline.clips) {
    if (!(clip.duration > 0) || !(clip.speed > 0)) continue;
    const double from = std::max(source.start, clip.sourceStart);
    const double to = std::min(source.end(), clip.sourceStart + clip.sourceSpan());
    if (!(to > from)) continue;
    const double start = clip.start + (from - clip.sourceStart) / clip.speed;
    const double end = clip.start + (to - clip.sourceStart) / clip.speed;
    pieces.push_back(TimeRange::make(start, end - start));
  }
  return TimeRange::merged(pieces);
}

}  // namespace vx::TimelineMapping
