#include "platform/dispatch/QueueTimer.h"

#include <atomic>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/dispatch/TickGrid.h"

namespace vx {

// Shared with the fires waiting on the queue, which may outlive the timer object.
struct QueueTimer::State {
  std::function<void()> handler;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> firePending{false};
};

namespace {

void queueFire(SerialQueue& queue, const std::shared_ptr<QueueTimer::State>& state) {
  if (state->firePending.exchange(true)) return;
  queue.async([state] {
    state->firePending = false;
    if (!state->cancelled) state->handler();
  });
}

}  // namespace

QueueTimer::QueueTimer(SerialQueue& queue, const Clock& clock, Nanos delay, std::optional<Nanos> interval,
                       std::function<void()> handler)
    : state_(std::make_shared<State>()) {
  state_->handler = std::move(handler);
  const Nanos first = clock.now() + delay;
  waiter_ = std::jthread([&queue, &clock, state = state_, first, interval](std::stop_token stop) {
    Nanos deadline = first;
    for (;;) {
      if (!clock.sleepUntil(deadline, stop)) return;
      queueFire(queue, state);
      if (!interval || *interval <= Nanos::zero()) return;
      deadline = TickGrid::next(deadline, *interval, clock.now());
    }
  });
}

std::unique_ptr<QueueTimer> QueueTimer::repeating(SerialQueue& queue, const Clock& clock, Nanos delay,
                                                  Nanos interval, std::function<void()> handler) {
  return std::unique_ptr<QueueTimer>(new QueueTimer(queue, clock, delay, interval, std::move(handler)));
}

std::unique_ptr<QueueTimer> QueueTimer::once(SerialQueue& queue, const Clock& clock, Nanos delay,
                                             std::function<void()> handler) {
  return std::unique_ptr<QueueTimer>(new QueueTimer(queue, clock, delay, std::nullopt, std::move(handler)));
}

QueueTimer::~QueueTimer() { cancel(); }

void QueueTimer::cancel() {
  state_->cancelled = true;
  waiter_.request_stop();
  if (waiter_.joinable()) waiter_.join();
}

bool QueueTimer::isCancelled() const { return state_->cancelled; }

}  // namespace vx
