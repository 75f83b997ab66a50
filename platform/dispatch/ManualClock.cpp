#include "platform/dispatch/ManualClock.h"

#include <algorithm>
#include <cmath>

namespace vx {

std::chrono::nanoseconds ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

bool ManualClock::sleepUntil(std::chrono::nanoseconds deadline, std::stop_token stop) const {
  std::unique_lock lock(mutex_);
  if (now_ >= deadline) return true;
  const auto sleeper = sleepers_.insert(deadline);
  asleep_.notify_all();
  const bool reached = moved_.wait(lock, stop, [&] { return now_ >= deadline; });
  sleepers_.erase(sleeper);
  return reached;
}

bool ManualClock::waitForSleepers(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return asleep_.wait_for(lock, timeout, [&] {
    return std::count_if(sleepers_.begin(), sleepers_.end(),
                         [&](auto deadline) { return deadline > now_; }) >= count;
  });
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
