#include "render/Export/FrameClock.h"

#include <cmath>

#include "core/Project/DemoProject.h"
#include "core/Project/PresentationTime.h"
#include "core/Util/CheckedMath.h"

namespace vx::FrameClock {

double effectiveDuration(const DemoProject& project) {
  double d = project.timeline.duration();
  if (project.voiceover) {
    const double voiceover = project.voiceover->totalDuration();
    if (voiceover > d) d = voiceover;
  }
  d += PresentationTime::introDuration(project) + PresentationTime::outroDuration(project);
  if (std::isnan(d) || d < kMinimumDuration) return kMinimumDuration;
  return d;
}

std::int64_t frameCount(std::int64_t fps, double duration) {
  return CheckedMath::roundToInt64(static_cast<double>(fps) * duration, 1);
}

Slot at(const DemoProject& project, double presentationTime) {
  const double timelineTime = presentationTime - PresentationTime::introDuration(project);
  Slot s;
  s.presentationTime = presentationTime;
  s.clip = project.timeline.clip(timelineTime);
  s.sourceTime = project.timeline.sourceTime(timelineTime).value_or(timelineTime);
  return s;
}

Slot slot(const DemoProject& project, std::int64_t n, double step) {
  return at(project, static_cast<double>(n) * step);
}

}  // namespace vx::FrameClock
