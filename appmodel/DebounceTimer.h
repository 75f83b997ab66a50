#pragma once
// A timer with one slot that every arming restarts, whose handler runs on the main queue: the
// autosave's "0.7 s after the last change". One waiting thread serves every arming, so a drag of
// a thousand edits re-arms it a thousand times without making a thread for each.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace vx {

class Clock;
class MainQueue;

class DebounceTimer {
 public:
  // `clock` and `mainQueue` must outlive the timer.
  DebounceTimer(const Clock& clock, MainQueue& mainQueue);
  // Nothing fires after this returns; a handler already on the main queue still checks its token.
  ~DebounceTimer();
  DebounceTimer(const DebounceTimer&) = delete;
  DebounceTimer& operator=(const DebounceTimer&) = delete;

  // Replaces what was armed: `fire` is queued on the main queue once the clock has reached now +
  // `delay`, and runs there unless a stop was requested on `token` by then.
  void arm(std::chrono::nanoseconds delay, std::stop_token token, std::function<void()> fire);
  // Forgets what was armed.
  void disarm();

 private:
  struct Arm {
    std::chrono::nanoseconds deadline;
    std::stop_token token;
    std::function<void()> fire;
  };

  void run(std::stop_token stop);

  const Clock& clock_;
  MainQueue& mainQueue_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::optional<Arm> armed_;
  std::uint64_t generation_ = 0;
  // Ends the waiting thread's current sleep when the slot changes.
  std::stop_source sleep_;
  std::jthread waiter_;
};

}  // namespace vx
