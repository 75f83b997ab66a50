#include "platform/dispatch/ManualClock.h"

#include <cmath>

namespace vx {

std::chrono::nanoseconds ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

bool ManualClock::sleepUntil(std::chrono::nanoseconds deadline, std::stop_token stop) const {
  std::unique_lock lock(mutex_);
  return moved_.wait(lock, stop, [&] { return now_ >= deadline; });
}

void ManualClock::set(std::chrono::nanoseconds time) {
  {
    std::lock_guard lock(mutex_);
    now_ = time;
  }
  moved_.notify_all();
}

void ManualClock::advance(std::chrono::nanoseconds by) {
  {
    std::lock_guard lock(mutex_);
    now_ += by;
  }
  moved_.notify_all();
}

void ManualClock::advanceSeconds(double seconds) {
  advance(std::chrono::nanoseconds(std::llround(seconds * 1e9)));
}

}  // namespace vx
