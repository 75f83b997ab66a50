#include "core/Director/SilenceDetection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vx {

std::vector<SilenceSpan> SilenceDetector::detect(const RecordingMetadata& metadata, double duration) const {
  std::vector<SilenceSpan> spans;
  if (!(duration > 0)) return spans;
  const std::vector<TimeRange> quiet = metadata.micLevels.empty()
                                           ? std::vector<TimeRange>{TimeRange{0, duration}}
                                           : quietRanges(metadata.micLevels.get(), duration);
  const std::vector<double> activity = activityTimes(metadata, pointerTravel);

  // A stretch of `length` seconds from `from` becomes a pause trimmed by half the padding each side.
  const auto emitIfLong = [&](double from, double length) {
    if (length >= minimumDuration) {
      spans.push_back({UUID::random(), from + 0.5 * padding, length - padding, true});
    }
  };
  for (const TimeRange& range : quiet) {
    const double s = range.start;
    const double e = range.end();
    double g = s;
    for (auto a = std::upper_bound(activity.begin(), activity.end(), s); a != activity.end() && *a < e; ++a) {
      emitIfLong(g, (*a - padding) - g);
      g = *a + padding;
    }
    emitIfLong(g, e - g);
  }
  return spans;
}

bool SilenceDetector::containsSpeech(std::span<const float> levels, double minimumSpeech) const {
  const auto loud = std::ranges::count_if(levels, [&](float level) { return level >= threshold; });
  return bucketSeconds * static_cast<double>(loud) >= minimumSpeech;
}

std::vector<TimeRange> SilenceDetector::quietRanges(std::span<const float> levels, double duration) const {
  std::vector<TimeRange> ranges;
  const std::size_t n = levels.size();
  if (n == 0) return ranges;
  const double bucket = duration / static_cast<double>(n);
  const auto close = [&](std::size_t i, std::size_t j) {
    ranges.push_back({static_cast<double>(i) * bucket, std::max(static_cast<double>(j - i) * bucket, 0.0)});
  };
  std::size_t runStart = 0;
  bool inRun = false;
  for (std::size_t i = 0; i < n; ++i) {
    // A level equal to the threshold, or not a number, is not quiet.
    const bool quiet = threshold > levels[i];
    if (quiet && !inRun) {
      runStart = i;
      inRun = true;
    } else if (!quiet && inRun) {
      close(runStart, i);
      inRun = false;
    }
  }
  if (inRun) close(runStart, n);
  return ranges;
}

std::vector<double> SilenceDetector::activityTimes(const RecordingMetadata& metadata, double minTravel) {
  std::vector<double> times;
  times.reserve(metadata.clicks.size() + metadata.keystrokes.size());
  for (const ClickEvent& click : metadata.clicks) times.push_back(click.t);
  for (const KeystrokeEvent& key : metadata.keystrokes) times.push_back(key.t);
  const std::vector<CursorSample>& samples = metadata.cursorSamples.get();
  if (samples.size() >= 2) {
    UnitPoint2 anchor = samples.front().position;
    for (std::size_t i = 1; i < samples.size(); ++i) {
      if (samples[i].position.distance(anchor) > minTravel) {
        times.push_back(samples[i].t);
        anchor = samples[i].position;
      }
    }
  }
  // A time that is not a number lies in no range, and would break the sort's ordering.
  std::erase_if(times, [](double t) { return std::isnan(t); });
  std::ranges::sort(times);
  return times;
}

}  // namespace vx
