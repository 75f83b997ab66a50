#pragma once
// A connection thread's way onto the main thread: run work there and wait for its result, or wait
// for a main-thread operation that reports through a completion. Only the calling thread blocks;
// called on the main thread itself, the work runs at once.

#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "app/Agent/MCPHostQuit.h"
#include "platform/dispatch/MainQueue.h"

namespace vx::MainThreadCall {

// The main thread dropped the work, or the host let go of the queue: the application is ending.
// The tool handler turns the exception into the agent's failure.
template <class T>
T resultOf(const MainQueue& queue, std::future<T>& future) {
  return MCPHostQuit::wait(queue, future);
}

template <class F>
auto run(MainQueue& queue, F work) -> std::invoke_result_t<F> {
  using T = std::invoke_result_t<F>;
  if (queue.isCurrent()) return work();
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  queue.async([promise, work = std::move(work)]() mutable {
    if constexpr (std::is_void_v<T>) {
      work();
      promise->set_value();
    } else {
      promise->set_value(work());
    }
  });
  return resultOf(queue, future);
}

// `start` runs on the main thread with a function to call once, from the main thread, with the
// result; the caller waits for that call. Not for the main thread itself.
template <class T>
T await(MainQueue& queue, std::function<void(std::function<void(T)> resolve)> start) {
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  queue.async([promise, start = std::move(start)] {
    auto done = std::make_shared<bool>(false);
    start([promise, done](T value) {
      if (*done) return;
      *done = true;
      promise->set_value(std::move(value));
    });
  });
  return resultOf(queue, future);
}

}  // namespace vx::MainThreadCall
