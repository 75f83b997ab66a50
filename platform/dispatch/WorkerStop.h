#pragma once
// Stopping a worker thread that a lock guards.

#include <mutex>
#include <thread>

namespace vx {

// Takes `worker` out under `mutex`, then asks it to stop and waits for it with the lock released,
// so that the worker may take the lock on its way out. A worker already taken is left alone.
inline void stopWorker(std::jthread& worker, std::mutex& mutex) {
  std::jthread taken;
  {
    std::lock_guard lock(mutex);
    taken = std::move(worker);
  }
  if (taken.joinable()) {
    taken.request_stop();
    taken.join();
  }
}

}  // namespace vx
