#include "app/Agent/CallerWatch.h"

#include <condition_variable>
#include <mutex>

namespace vx {

CallerWatch::CallerWatch(std::function<bool()> gone, std::function<void()> onGone,
                         std::chrono::milliseconds interval) {
  if (!gone) return;
  thread_ = std::jthread([this, gone = std::move(gone), onGone = std::move(onGone),
                          interval](std::stop_token stop) {
    std::mutex lock;
    std::condition_variable_any wake;
    std::unique_lock hold(lock);
    while (!stop.stop_requested()) {
      // Nothing notifies: the wait ends at the interval or at the watch's end.
      wake.wait_for(hold, stop, interval, [] { return false; });
      if (stop.stop_requested() || !gone()) continue;
      sawGone_.store(true);
      if (onGone) onGone();
      return;
    }
  });
}

// The thread is asked to stop and joined by its own destructor.
CallerWatch::~CallerWatch() = default;

}  // namespace vx
