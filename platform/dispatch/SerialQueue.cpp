#include "platform/dispatch/SerialQueue.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <latch>
#include <mutex>

#include "platform/dispatch/ThreadPriority.h"

namespace vx {

namespace {

// Thread names are limited to 15 bytes; the reverse-domain prefix says nothing in a thread list.
std::string threadName(const std::string& label) {
  constexpr std::string_view prefix = "com.vexmara.";
  std::string name = label.starts_with(prefix) ? label.substr(prefix.size()) : label;
  if (name.size() > 15) name.resize(15);
  return name;
}

int niceIncrement(QueuePriority priority) {
  switch (priority) {
    case QueuePriority::userInteractive:
    case QueuePriority::userInitiated:
      return 0;
    case QueuePriority::utility:
      return 5;
    case QueuePriority::background:
      return ThreadPriority::kBackgroundSteps;
  }
  return 0;
}

}  // namespace

struct SerialQueue::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> tasks;
  bool stopping = false;
};

SerialQueue::SerialQueue(std::string label, QueuePriority priority)
    : label_(std::move(label)), priority_(priority), state_(std::make_shared<State>()) {
  worker_ = std::thread(run, state_, priority_);
  pthread_setname_np(worker_.native_handle(), threadName(label_).c_str());
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_one();
  if (isCurrent()) {
    worker_.detach();
  } else {
    worker_.join();
  }
}

void SerialQueue::async(std::function<void()> task) {
  {
    std::lock_guard lock(state_->mutex);
    state_->tasks.push_back(std::move(task));
  }
  state_->wake.notify_one();
}

void SerialQueue::sync(const std::function<void()>& task) {
  if (isCurrent()) {
    task();
    return;
  }
  std::latch done(1);
  async([&] {
    task();
    done.count_down();
  });
  done.wait();
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == worker_.get_id(); }

void SerialQueue::run(std::shared_ptr<State> state, QueuePriority priority) {
  ThreadPriority::lowerCallingThread(niceIncrement(priority));
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->wake.wait(lock, [&] { return state->stopping || !state->tasks.empty(); });
    if (state->tasks.empty()) return;  // stopping, and nothing left to run
    std::function<void()> task = std::move(state->tasks.front());
    state->tasks.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // release what the task captured before taking the lock again
    lock.lock();
  }
}

}  // namespace vx
