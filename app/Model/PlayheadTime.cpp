#include "app/Model/PlayheadTime.h"

#include <algorithm>
#include <cmath>

#include "core/Project/DemoProject.h"
#include "core/Project/PresentationTime.h"

namespace vx::PlayheadTime {

namespace {

double heldToTimeline(const DemoProject& project, double time) {
  if (std::isnan(time)) return 0;
  return std::clamp(time, 0.0, std::max(project.duration(), 0.0));
}

}  // namespace

double timelineTime(const DemoProject& project, double playhead) {
  return heldToTimeline(project, PresentationTime::timelineTime(project, playhead));
}

double playhead(const DemoProject& project, double time) {
  return heldToTimeline(project, time) + PresentationTime::introDuration(project);
}

}  // namespace vx::PlayheadTime
