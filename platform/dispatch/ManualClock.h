#pragma once
// A clock that moves only when told to; tests use it to fire timers and measure pauses exactly.

#include <chrono>
#include <condition_variable>
#include <mutex>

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

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable_any moved_;
  std::chrono::nanoseconds now_;
};

}  // namespace vx
