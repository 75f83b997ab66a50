#include "platform/dispatch/SerialQueue.h"

#include <pthread.h>

#include <atomic>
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
  // Set by the worker before its first task, which may ask isCurrent(); read on any thread.
  std::atomic<std::thread::id> worker;
};

SerialQueue::SerialQueue(std::string label, QueuePriority priority)
    : label_(std::move(label)), priority_(priority), state_(std::make_shared<State>()) {}

void SerialQueue::startWorker() {
  std::call_once(started_, [this] {
    worker_ = std::thread(run, state_, priority_, threadName(label_));
  });
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_one();
  // A queue that never had a task has no worker; none starts after this.
  std::call_once(started_, [] {});
  if (!worker_.joinable()) return;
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
  startWorker();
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

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == state_->worker.load(); }

void SerialQueue::run(std::shared_ptr<State> state, QueuePriority priority, std::string name) {
  // Named and marked by the worker itself, before the task that started it runs.
  pthread_setname_np(pthread_self(), name.c_str());
  state->worker.store(std::this_thread::get_id());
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
