#include "core/Project/TypingSpeedUp.h"

#include <algorithm>
#include <cmath>

#include "core/Project/DemoProject.h"
#include "core/Project/RippleEditing.h"

namespace vx::TypingSpeedUp {
namespace {

// A clip within this of the range at both ends lies inside it.
constexpr double kInsideSlack = 0.000001;

}  // namespace

std::vector<TimeRange> typingStretches(const DemoProject& project, double minDuration, double maxGap) {
  std::vector<double> times;
  for (const KeystrokeEvent& key : project.metadata.keystrokes) {
    if (!key.isShortcut && !std::isnan(key.t)) times.push_back(key.t);
  }
  std::sort(times.begin(), times.end());

  std::vector<TimeRange> stretches;
  const auto addRun = [&](double first, double last) {
    if (!(last - first >= minDuration)) return;
    const auto start = project.timeline.timelineTime(first);
    if (!start) return;
    const auto end = project.timeline.timelineTime(last);
    if (!end) return;
    const double length = *end - *start;
    if (length >= 0.5 * minDuration) stretches.push_back(TimeRange::make(*start, length));
  };
  for (std::size_t first = 0; first < times.size();) {
    std::size_t last = first;
    while (last + 1 < times.size() && !(times[last + 1] - times[last] > maxGap)) ++last;
    addRun(times[first], times[last]);
    first = last + 1;
  }
  return stretches;
}

bool speedUp(DemoProject& project, const TimeRange& range, double factor) {
  return factor > kSmallestFactor && changeRate(project, range, factor);
}

bool changeRate(DemoProject& project, const TimeRange& range, double factor) {
  if (!(factor > 0) || factor == 1 || !(range.duration > kShortestRange)) return false;
  // Worked on a copy, so that the splits do not stay behind when no clip can go faster.
  DemoProject edited = project;
  edited.timeline.split(range.start);
  edited.timeline.split(range.end());
  std::vector<VideoClip> inside;
  for (const VideoClip& clip : edited.timeline.clips) {
    const double end = clip.start + std::max(clip.duration, 0.0);
    if (clip.start >= range.start - kInsideSlack && end <= range.end() + kInsideSlack) inside.push_back(clip);
  }
  // The latest first: the earlier clips keep their places while the later ones shrink.
  std::stable_sort(inside.begin(), inside.end(),
                   [](const VideoClip& l, const VideoClip& r) { return l.start > r.start; });
  bool changed = false;
  for (const VideoClip& clip : inside) {
    changed = RippleEditing::setSpeed(edited, clip.speed * factor, clip.id) || changed;
  }
  if (changed) project = std::move(edited);
  return changed;
}

int speedUpTyping(DemoProject& project, double factor) {
  std::vector<TimeRange> stretches = typingStretches(project, kMinimumStretch, kMaximumGap);
  std::stable_sort(stretches.begin(), stretches.end(),
                   [](const TimeRange& l, const TimeRange& r) { return l.start > r.start; });
  int changed = 0;
  for (const TimeRange& stretch : stretches) {
    if (speedUp(project, stretch, factor)) ++changed;
  }
  return changed;
}

}  // namespace vx::TypingSpeedUp
