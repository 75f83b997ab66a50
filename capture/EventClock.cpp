#include "capture/EventClock.h"

#include <algorithm>

namespace vx {

double EventClock::time(double now) const {
  const double running = now - startTime - pausedAccumulated;
  if (pauseStarted) return running - (now - *pauseStarted);
  return std::max(running, 0.0);
}

void EventClock::pause(double now) {
  if (!pauseStarted) pauseStarted = now;
}

void EventClock::resume(double now) {
  if (!pauseStarted) return;
  pausedAccumulated += now - *pauseStarted;
  pauseStarted.reset();
}

}  // namespace vx
