#pragma once
// Carries a job's progress from the threads that report it to the main thread, cheaply: however
// often it is reported, at most one delivery waits on the main queue, and it delivers the latest
// value. So a fast exporter cannot flood the main loop, and the values shown never go backwards
// in the order they were reported.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "appmodel/MainHandoff.h"

namespace vx {

template <class T>
class ProgressRelay : public std::enable_shared_from_this<ProgressRelay<T>> {
 public:
  // `apply` runs on the main thread, only while the model lives and the relay is open.
  static std::shared_ptr<ProgressRelay> make(MainHandoff toMain, std::function<void(const T&)> apply) {
    return std::shared_ptr<ProgressRelay>(new ProgressRelay(std::move(toMain), std::move(apply)));
  }

  // From any thread.
  void report(T value) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      latest_ = std::move(value);
      if (pending_) return;
      pending_ = true;
    }
    toMain_([self = this->shared_from_this()] { self->deliver(); });
  }

  // A progress callback for the job's service.
  std::function<void(const T&)> handler() {
    return [self = this->shared_from_this()](const T& value) { self->report(value); };
  }

  // From now on nothing is delivered, not even a delivery already waiting. The job's last step
  // closes it before it clears the progress, so that no late report brings it back.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    latest_.reset();
  }

 private:
  ProgressRelay(MainHandoff toMain, std::function<void(const T&)> apply)
      : toMain_(std::move(toMain)), apply_(std::move(apply)) {}

  void deliver() {
    std::optional<T> value;
    {
      std::lock_guard lock(mutex_);
      pending_ = false;
      if (closed_ || !latest_) return;
      value = std::move(latest_);
      latest_.reset();
    }
    apply_(*value);
  }

  const MainHandoff toMain_;
  const std::function<void(const T&)> apply_;
  std::mutex mutex_;
  std::optional<T> latest_;
  bool pending_ = false;
  bool closed_ = false;
};

}  // namespace vx
