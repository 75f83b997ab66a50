#pragma once
// The event recorder's time base: seconds on the host clock since the recorder started, with the
// paused stretches taken out, so that it stands still during a pause and never runs backwards.

#include <optional>

namespace vx {

struct EventClock {
  // Host-clock seconds of the start.
  double startTime = 0;
  // Total length of the finished pauses.
  double pausedAccumulated = 0;
  // Host-clock seconds at which the pause in progress began.
  std::optional<double> pauseStarted;

  static EventClock startingAt(double now) { return EventClock{now, 0, std::nullopt}; }

  bool isPaused() const { return pauseStarted.has_value(); }
  // The event time at host time `now`.
  double time(double now) const;
  // Nothing when already paused.
  void pause(double now);
  // Nothing when not paused.
  void resume(double now);

  bool operator==(const EventClock&) const = default;
};

}  // namespace vx
