#pragma once
// A timer whose handler runs on a serial queue: once after a delay, or repeatedly at a fixed
// interval, until cancelled.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace vx {

class Clock;
class SerialQueue;

class QueueTimer {
 public:
  using Nanos = std::chrono::nanoseconds;

  // First fire `delay` from now on `clock`, then every `interval`. Fires that fall due while the
  // previous one still waits on the queue are merged into it, and a late timer skips the fires it
  // missed rather than running them in a burst.
  static std::unique_ptr<QueueTimer> repeating(SerialQueue& queue, const Clock& clock, Nanos delay,
                                               Nanos interval, std::function<void()> handler);
  static std::unique_ptr<QueueTimer> once(SerialQueue& queue, const Clock& clock, Nanos delay,
                                          std::function<void()> handler);

  // Cancels.
  ~QueueTimer();
  QueueTimer(const QueueTimer&) = delete;
  QueueTimer& operator=(const QueueTimer&) = delete;

  // No handler starts after this returns; one that has already begun on the queue runs to its end
  // (the timer does not wait for it, so cancelling while holding a lock the handler takes is safe).
  void cancel();
  bool isCancelled() const;

  struct State;

 private:
  QueueTimer(SerialQueue& queue, const Clock& clock, Nanos delay, std::optional<Nanos> interval,
             std::function<void()> handler);

  std::shared_ptr<State> state_;
  std::jthread waiter_;
};

}  // namespace vx
