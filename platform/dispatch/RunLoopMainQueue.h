#pragma once
// The main queue of a program without an event loop of its own (a headless tool, a test harness):
// the thread that calls run() is the main thread and runs the queued tasks, in order, until quit().

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/dispatch/MainQueue.h"

namespace vx {

class RunLoopMainQueue final : public MainQueue {
 public:
  // Until a thread runs the queue, the constructing thread counts as the main thread.
  RunLoopMainQueue() : mainThread_(std::this_thread::get_id()) {}

  void async(std::function<void()> task) override;
  bool isCurrent() const override { return std::this_thread::get_id() == mainThread_.load(); }

  // Makes the calling thread the main thread and runs tasks as they arrive until quit() is called;
  // the task running then finishes first, and tasks still queued wait for the next run().
  void run();
  // Ends run() (or, when none runs, the next one at once). From any thread, a task included.
  void quit();
  // Runs the queued tasks, and those they queue, without waiting for more; returns how many ran.
  std::size_t runPending();

 private:
  std::atomic<std::thread::id> mainThread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> tasks_;
  bool quitRequested_ = false;
};

}  // namespace vx
