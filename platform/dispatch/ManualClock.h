#pragma once
// A clock that moves only when told to; tests use it to fire timers and measure pauses exactly.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "platform/dispatch/Clock.h"

namespace vx {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::chrono::nanoseconds start = std::chrono::seconds(1000)) : now_(start) {}

  std::chrono::nanoseconds now() const override;
  bool sleepUntil(std::chrono::nanoseconds deadline, std::stop_token stop) const override;

  void set(std::chrono::nanoseconds time);
  void advance(std::chrono::nanoseconds by);
  void advanceSeconds(double seconds);

  // Waits (on the real clock, up to `timeout`) until `count` threads sleep on this clock towards a
  // time still ahead, so that a test moves the clock only once a timer has taken in its last tick.
  bool waitForSleepers(int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable_any moved_;
  mutable std::condition_variable asleep_;
  std::chrono::nanoseconds now_;
  // Sleepers whose deadline has not come yet, with their deadlines.
  mutable std::multiset<std::chrono::nanoseconds> sleepers_;
};

}  // namespace vx
