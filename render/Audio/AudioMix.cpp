#include "render/Audio/AudioMix.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {
constexpr double kScaleTolerance = 0.000001;
}

bool AudioSegment::isScaled() const { return std::fabs(duration - sourceDuration) > kScaleTolerance; }

AudioCompositionTrack& AudioComposition::addTrack() {
  int next = 1;
  for (const auto& track : tracks) next = std::max(next, track.trackID + 1);
  tracks.push_back({next, {}});
  return tracks.back();
}

double AudioComposition::duration() const {
  double end = 0;
  for (const auto& track : tracks) {
    for (const auto& segment : track.segments) end = std::max(end, segment.at + std::max(segment.duration, 0.0));
  }
  return end;
}

void AudioMixInputParameters::setVolume(float level, double at) { events.push_back({level, level, at, 0}); }

void AudioMixInputParameters::setVolumeRamp(float from, float to, TimeRange range) {
  events.push_back({from, to, range.start, std::max(range.duration, 0.0)});
}

void AudioMixInputParameters::silence(TimeRange range) { silences.push_back(range); }

float AudioMixInputParameters::volume(double t) const {
  for (const TimeRange& r : silences) {
    if (t >= r.start && t < r.start + r.duration) return 0;
  }
  // The latest event that has started; among equal starts the one given last.
  const Event* current = nullptr;
  for (const Event& e : events) {
    if (e.start <= t && (!current || e.start >= current->start)) current = &e;
  }
  if (!current) return 1;
  if (current->duration <= 0 || t >= current->start + current->duration) return current->to;
  const double progress = (t - current->start) / current->duration;
  return static_cast<float>(current->from + (current->to - current->from) * progress);
}

void AudioMixInputParameters::fill(double start, double step, std::span<float> out) const {
  std::vector<const Event*> order;
  for (const Event& e : events) order.push_back(&e);
  std::stable_sort(order.begin(), order.end(), [](const Event* a, const Event* b) { return a->start < b->start; });
  const Event* current = nullptr;
  std::size_t next = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = start + step * static_cast<double>(i);
    while (next < order.size() && order[next]->start <= t) current = order[next++];
    if (!current) {
      out[i] = 1;
    } else if (current->duration <= 0 || t >= current->start + current->duration) {
      out[i] = current->to;
    } else {
      out[i] = static_cast<float>(current->from + (current->to - current->from) * ((t - current->start) / current->duration));
    }
  }
  for (const TimeRange& r : silences) {
    // The samples whose times fall in [r.start, r.end).
    const double first = std::ceil((r.start - start) / step), last = std::ceil((r.start + r.duration - start) / step);
    const auto from = static_cast<std::ptrdiff_t>(std::clamp(first, 0.0, static_cast<double>(out.size())));
    const auto to = static_cast<std::ptrdiff_t>(std::clamp(last, 0.0, static_cast<double>(out.size())));
    if (to > from) std::fill(out.begin() + from, out.begin() + to, 0.f);
  }
}

std::string AudioMixError::message() const {
  switch (kind_) {
    case Kind::unreadable:
      return "Could not read the audio file " + detail_;
    case Kind::clickSoundUnwritable:
      return detail_;
    case Kind::cancelled:
      return "The audio mix was cancelled.";
  }
  return "";
}

}  // namespace vx
