#include "capture/EventRebase.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vx::EventRebase {

namespace {

// The event's time on the video's timeline, or nothing when it lies outside the video.
std::optional<double> videoTime(double t, double duration, double timeOffset) {
  const double d = t - timeOffset;
  if (d < -edgeTolerance || d > duration + edgeTolerance) return std::nullopt;
  return std::max(d, 0.0);
}

template <typename Event>
std::vector<Event> moved(std::span<const Event> events, double duration, double timeOffset) {
  std::vector<Event> out;
  out.reserve(events.size());
  for (const Event& event : events) {
    const std::optional<double> t = videoTime(event.t, duration, timeOffset);
    if (!t) continue;
    Event& copy = out.emplace_back(event);
    copy.t = *t;
  }
  return out;
}

}  // namespace

RecordingMetadata rebase(std::span<const CursorSample> cursorSamples, std::span<const ClickEvent> clicks,
                         std::span<const KeystrokeEvent> keystrokes, std::span<const AppFocusSpan> appSpans,
                         double duration, double timeOffset) {
  std::vector<ClickEvent> movedClicks = moved(clicks, duration, timeOffset);
  for (ClickEvent& click : movedClicks) {
    if (click.dragEnd) click.dragEnd = std::max(*click.dragEnd - timeOffset, 0.0);
  }

  std::vector<AppFocusSpan> spans;
  for (const AppFocusSpan& span : appSpans) {
    const double start = span.t - timeOffset;
    const double end = std::min(start + span.duration, duration);
    if (end <= 0 || start > duration) continue;
    if (start >= 0) {
      spans.push_back({start, end - start, span.bundleID, span.name});
    } else {
      spans.push_back({0, end, span.bundleID, span.name});
    }
  }

  RecordingMetadata result(duration);
  result.cursorSamples = CowVector<CursorSample>(moved(cursorSamples, duration, timeOffset));
  result.clicks = CowVector<ClickEvent>(std::move(movedClicks));
  result.keystrokes = CowVector<KeystrokeEvent>(moved(keystrokes, duration, timeOffset));
  result.appSpans = std::move(spans);
  return result;
}

}  // namespace vx::EventRebase
