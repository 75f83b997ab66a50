#include "app/Timeline/HoverScrub.h"

#include <algorithm>

#include "app/Model/PlayheadTime.h"

namespace vx {

namespace {

double shownAt(const DemoProject* project, double timelineTime) {
  return project ? PlayheadTime::playhead(*project, timelineTime) : timelineTime;
}

}  // namespace

ScrubEffect HoverScrub::hover(double x, const DemoProject* project, const TimelineGeometry& geometry,
                              double playhead, bool isPlaying, bool busy) {
  if (busy || isPlaying) return {};
  const double t = geometry.time(x);
  if (t < 0) return {};
  if (!restingTime_) restingTime_ = playhead;
  hoverTime_ = std::min(t, geometry.duration);
  return {shownAt(project, *hoverTime_), true};
}

ScrubEffect HoverScrub::leave(bool isPlaying, bool busy) {
  if (busy || isPlaying) {
    hoverTime_.reset();
    restingTime_.reset();
    return {std::nullopt, false};
  }
  hoverTime_.reset();
  const std::optional<double> back = restingTime_;
  restingTime_.reset();
  return {back, false};
}

ScrubEffect HoverScrub::drag(double x, const DemoProject* project, const TimelineGeometry& geometry,
                             bool trimming) {
  if (trimming) return {};
  const double t = std::max(0.0, std::min(geometry.duration, geometry.time(x)));
  const double shown = shownAt(project, t);
  restingTime_ = shown;
  return {shown, true};
}

ScrubEffect HoverScrub::fit(const DemoProject* project, const TimelineGeometry& geometry) {
  if (!hoverTime_ || *hoverTime_ <= geometry.duration) return {};
  hoverTime_ = std::max(0.0, geometry.duration);
  return {shownAt(project, *hoverTime_), std::nullopt};
}

ScrubEffect HoverScrub::release() { return {std::nullopt, false}; }

void HoverScrub::settle(double playhead) {
  if (restingTime_) restingTime_ = playhead;
}

}  // namespace vx
