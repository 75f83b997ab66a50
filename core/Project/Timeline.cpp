#include "core/Project/Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

namespace vx {
namespace {

double nonNegative(double v) { return v > 0 ? v : 0; }

// The clip a split at `t` would cut: the first in list order that holds `t`, start included and end
// not. A clip with a negative or unreadable duration holds nothing.
std::optional<std::size_t> clipToSplit(const std::vector<VideoClip>& clips, double t) {
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const VideoClip& c = clips[i];
    if (c.duration >= 0 && c.start <= t && t < c.start + c.duration) return i;
  }
  return std::nullopt;
}

// Where a cut at `t` can really be made: `t` itself, or the edge of the clip under it when `t` lies
// too near that edge for a split. Mirrors the test in Timeline::split, so a split at the result
// either cuts or lands on an edge.
double cutPoint(const std::vector<VideoClip>& clips, double t) {
  const auto index = clipToSplit(clips, t);
  if (!index) return t;
  const VideoClip& c = clips[*index];
  const double d = t - c.start;
  if (d <= Timeline::kSplitMargin) return c.start;
  if (d >= c.duration - Timeline::kSplitMargin) return c.start + c.duration;
  return t;
}

}  // namespace

Timeline::Timeline(std::string asset, double duration) {
  clips.emplace_back(UUID::random(), std::move(asset), 0, 0, nonNegative(duration), 1, 0, false);
}

double Timeline::duration() const {
  double longest = 0;
  for (const VideoClip& c : clips) longest = std::max(longest, c.start + nonNegative(c.duration));
  return longest;
}

const VideoClip* Timeline::clip(double at) const {
  for (const VideoClip& c : clips) {
    if (!(c.duration >= 0)) continue;
    if (c.start <= at && at < c.start + c.duration) return &c;
  }
  if (!clips.empty() && at >= duration()) return &clips.back();
  return nullptr;
}

std::optional<double> Timeline::sourceTime(double at) const {
  const VideoClip* c = clip(at);
  if (c == nullptr) return std::nullopt;
  return c->sourceTime(std::min(at, c->start + nonNegative(c->duration)));
}

std::optional<double> Timeline::timelineTime(double forSource) const {
  for (const VideoClip& c : clips) {
    if (c.sourceStart <= forSource && forSource < c.sourceStart + c.sourceSpan()) {
      return c.start + (forSource - c.sourceStart) / c.speed;
    }
  }
  return std::nullopt;
}

void Timeline::split(double at) {
  const auto index = clipToSplit(clips, at);
  if (!index) return;
  VideoClip& first = clips[*index];
  const double d = at - first.start;
  if (!(d > kSplitMargin && d < first.duration - kSplitMargin)) return;
  VideoClip second = first;
  second.id = UUID::random();
  second.start = at;
  second.sourceStart = first.sourceStart + d * first.speed;
  second.duration = first.duration - d;
  first.duration = d;
  clips.insert(clips.begin() + static_cast<std::ptrdiff_t>(*index) + 1, std::move(second));
}

TimeRange Timeline::remove(const TimeRange& range) {
  if (!(range.duration > 0)) return {range.start, 0};
  // Worked on a copy: when the ends meet after moving onto edges, nothing is cut and the split
  // at the start must not stay behind.
  Timeline cut = *this;
  const double a = cutPoint(cut.clips, range.start);
  cut.split(a);
  const double b = cutPoint(cut.clips, range.end());
  if (!(b > a)) return {a, 0};
  cut.split(b);
  std::erase_if(cut.clips, [&](const VideoClip& c) {
    return c.start >= a - kRemoveTolerance && c.start + nonNegative(c.duration) <= b + kRemoveTolerance;
  });
  cut.closeGaps();
  *this = std::move(cut);
  return {a, b - a};
}

void Timeline::closeGaps() {
  // Starts that are not numbers go last, so the order stays a strict weak one.
  std::stable_sort(clips.begin(), clips.end(), [](const VideoClip& l, const VideoClip& r) {
    if (std::isnan(l.start) || std::isnan(r.start)) return !std::isnan(l.start) && std::isnan(r.start);
    return l.start < r.start;
  });
  double sum = 0;
  for (VideoClip& c : clips) {
    c.start = sum;
    sum += c.duration;
  }
}

void Timeline::trim(const TimeRange& to) {
  if (to.start > 0) remove({0, to.start});
  const double length = duration();
  if (to.duration < length) remove({to.duration, nonNegative(length - to.duration)});
}

Timeline Timeline::decode(const JSONReader& r) {
  return Timeline(r.required<std::vector<VideoClip>>("clips"));
}

void Timeline::encode(JSONWriter& w) const { w.set("clips", clips); }

}  // namespace vx
