#include "appmodel/DebounceTimer.h"

#include <utility>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/MainQueue.h"

namespace vx {

DebounceTimer::DebounceTimer(const Clock& clock, MainQueue& mainQueue)
    : clock_(clock), mainQueue_(mainQueue), waiter_([this](std::stop_token stop) { run(stop); }) {}

DebounceTimer::~DebounceTimer() {
  waiter_.request_stop();
  if (waiter_.joinable()) waiter_.join();
}

void DebounceTimer::arm(std::chrono::nanoseconds delay, std::stop_token token, std::function<void()> fire) {
  const auto deadline = clock_.now() + delay;
  {
    std::lock_guard lock(mutex_);
    armed_ = Arm{deadline, std::move(token), std::move(fire)};
    ++generation_;
    sleep_.request_stop();
    sleep_ = std::stop_source();
  }
  changed_.notify_all();
}

void DebounceTimer::disarm() {
  {
    std::lock_guard lock(mutex_);
    armed_.reset();
    ++generation_;
    sleep_.request_stop();
    sleep_ = std::stop_source();
  }
  changed_.notify_all();
}

void DebounceTimer::run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!changed_.wait(lock, stop, [&] { return armed_.has_value(); })) return;
    const Arm arm = *armed_;
    const std::uint64_t generation = generation_;
    std::stop_source sleep = sleep_;
    lock.unlock();
    bool reached = false;
    {
      std::stop_callback endWithThread(stop, [&sleep] { sleep.request_stop(); });
      reached = clock_.sleepUntil(arm.deadline, sleep.get_token());
    }
    lock.lock();
    if (stop.stop_requested()) return;
    if (!reached || generation != generation_) continue;
    armed_.reset();
    lock.unlock();
    mainQueue_.async([token = arm.token, fire = arm.fire] {
      if (!token.stop_requested()) fire();
    });
    lock.lock();
  }
}

}  // namespace vx
