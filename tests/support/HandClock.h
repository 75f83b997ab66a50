#pragma once
// A clock for the event recorders whose time moves only by hand and whose sampling timer never
// fires, so that a test takes each sample itself and knows exactly what was recorded.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/ManualClock.h"

namespace vx::testing {

class HandClock final : public Clock {
 public:
  std::chrono::nanoseconds now() const override { return manual_.now(); }
  bool sleepUntil(std::chrono::nanoseconds, std::stop_token stop) const override {
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    never.wait(lock, stop, [] { return false; });
    return false;
  }
  // Whole nanoseconds from 0, so that event times such as 0.4 come out exactly.
  void advance(double seconds) { manual_.advanceSeconds(seconds); }

 private:
  ManualClock manual_{std::chrono::nanoseconds(0)};
};

}  // namespace vx::testing
