#include "platform/dispatch/SerialQueue.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <latch>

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
      return 10;
  }
  return 0;
}

}  // namespace

SerialQueue::SerialQueue(std::string label, QueuePriority priority)
    : label_(std::move(label)), priority_(priority) {
  worker_ = std::thread([this] { run(); });
  pthread_setname_np(worker_.native_handle(), threadName(label_).c_str());
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void SerialQueue::async(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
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

void SerialQueue::run() {
  if (const int increment = niceIncrement(priority_); increment > 0) {
    // On Linux the nice value belongs to the thread, so this leaves the rest of the process alone.
    const id_t tid = static_cast<id_t>(gettid());
    setpriority(PRIO_PROCESS, tid, getpriority(PRIO_PROCESS, tid) + increment);
  }
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping, and nothing left to run
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // release what the task captured before taking the lock again
    lock.lock();
  }
}

}  // namespace vx
