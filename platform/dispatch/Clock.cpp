#include "platform/dispatch/Clock.h"

#include <time.h>

#include <condition_variable>
#include <mutex>

namespace vx {

std::chrono::nanoseconds MonotonicClock::now() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

bool MonotonicClock::sleepUntil(std::chrono::nanoseconds deadline, std::stop_token stop) const {
  // steady_clock is CLOCK_MONOTONIC on Linux, so its time points line up with now().
  const std::chrono::steady_clock::time_point until{
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline)};
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  while (now() < deadline) {
    wake.wait_until(lock, stop, until, [] { return false; });
    if (stop.stop_requested()) return false;
  }
  return true;
}

const Clock& hostClock() {
  // Never destroyed: timer threads of long-lived objects (the recorder's meter among them) may
  // still be asleep on it while the process's statics are torn down at exit.
  static const MonotonicClock* const clock = new MonotonicClock;
  return *clock;
}

}  // namespace vx
