#pragma once
// The host clock: monotonic time since an arbitrary start, the time base of every sample's
// presentation time. Behind an interface so that tests can drive time by hand (ManualClock).

#include <chrono>
#include <stop_token>

namespace vx {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::nanoseconds now() const = 0;
  // Blocks until now() has reached `deadline` or a stop is requested on `stop`; false when the stop
  // came first.
  virtual bool sleepUntil(std::chrono::nanoseconds deadline, std::stop_token stop) const = 0;

  double seconds() const { return std::chrono::duration<double>(now()).count(); }
};

// CLOCK_MONOTONIC.
class MonotonicClock final : public Clock {
 public:
  std::chrono::nanoseconds now() const override;
  bool sleepUntil(std::chrono::nanoseconds deadline, std::stop_token stop) const override;
};

// The machine's host clock, shared by everything that stamps or measures samples. It holds no state.
const Clock& hostClock();

}  // namespace vx
