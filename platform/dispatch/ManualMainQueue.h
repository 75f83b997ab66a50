#pragma once
// A main queue for tests: tasks wait until the test runs them on its own thread, which counts as
// the main thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/dispatch/MainQueue.h"

namespace vx {

class ManualMainQueue final : public MainQueue {
 public:
  // The constructing thread is the main thread.
  ManualMainQueue() : mainThread_(std::this_thread::get_id()) {}

  void async(std::function<void()> task) override;
  bool isCurrent() const override { return std::this_thread::get_id() == mainThread_; }

  // Runs the queued tasks, and those they queue, until none is left; returns how many ran.
  std::size_t runPending();
  // Runs tasks as they arrive until `done()` holds (checked after each task, before waiting and
  // every few milliseconds while waiting) or `timeout` has passed; returns whether `done()` held.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  std::size_t pendingCount() const;

 private:
  static constexpr std::chrono::milliseconds kRecheck{5};

  bool runOne();

  const std::thread::id mainThread_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace vx
