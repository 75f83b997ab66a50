#include "platform/dispatch/ManualMainQueue.h"

#include <algorithm>

namespace vx {

void ManualMainQueue::async(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  arrived_.notify_all();
}

bool ManualMainQueue::runOne() {
  std::function<void()> task;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
  return true;
}

std::size_t ManualMainQueue::runPending() {
  std::size_t ran = 0;
  while (runOne()) ++ran;
  return ran;
}

bool ManualMainQueue::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    while (!done()) {
      if (!runOne()) break;
    }
    if (done()) return true;
    // `done` may turn true on another thread that posts nothing here (a lane stopping at a
    // gate), so the wait for a task is cut into short slices and `done` asked again after each.
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return done();
    std::unique_lock lock(mutex_);
    arrived_.wait_until(lock, std::min(deadline, now + kRecheck), [this] { return !tasks_.empty(); });
  }
}

std::size_t ManualMainQueue::pendingCount() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

}  // namespace vx
