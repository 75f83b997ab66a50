#include "platform/dispatch/RunLoopMainQueue.h"

#include <utility>

namespace vx {

void RunLoopMainQueue::async(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  arrived_.notify_one();
}

void RunLoopMainQueue::run() {
  mainThread_ = std::this_thread::get_id();
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      arrived_.wait(lock, [this] { return quitRequested_ || !tasks_.empty(); });
      if (std::exchange(quitRequested_, false)) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void RunLoopMainQueue::quit() {
  {
    std::lock_guard lock(mutex_);
    quitRequested_ = true;
  }
  arrived_.notify_one();
}

std::size_t RunLoopMainQueue::runPending() {
  mainThread_ = std::this_thread::get_id();
  std::size_t ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return ran;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
    ++ran;
  }
}

}  // namespace vx
