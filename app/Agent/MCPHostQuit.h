#pragma once
// The agent host's release at quit: connection threads waiting for work on a main queue give up
// with the quitting answer once the host lets go of that queue, so the host can wait for them on the
// main thread itself without either side waiting for the other.

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>

namespace vx {

class MainQueue;

namespace MCPHostQuit {

inline constexpr std::string_view kQuitting = "Vexmara is quitting.";

// The queues let go of, each with the stop that ends the waits on it: the host's one piece of
// process-wide state, guarded by its mutex. (Kept in this header, so that no source of its own
// shifts the application's unity batches.)
struct ReleasedMainQueues {
  std::mutex mutex;
  std::map<const MainQueue*, std::stop_source> queues;
};
inline ReleasedMainQueues& releasedMainQueues() {
  static ReleasedMainQueues released;
  return released;
}

// From now on every wait for `queue` gives up, those already waiting too.
inline void release(const MainQueue& queue) {
  auto& released = releasedMainQueues();
  std::scoped_lock hold(released.mutex);
  released.queues[&queue].request_stop();
}
// Forgets the release of `queue`, which is going (its address may be used again).
inline void forget(const MainQueue& queue) {
  auto& released = releasedMainQueues();
  std::scoped_lock hold(released.mutex);
  released.queues.erase(&queue);
}
inline bool isReleased(const MainQueue& queue) {
  auto& released = releasedMainQueues();
  std::scoped_lock hold(released.mutex);
  const auto found = released.queues.find(&queue);
  return found != released.queues.end() && found->second.stop_requested();
}
// Stopped once `queue` is released: a sleep on a clock that ends at quit.
inline std::stop_token releaseToken(const MainQueue& queue) {
  auto& released = releasedMainQueues();
  std::scoped_lock hold(released.mutex);
  return released.queues[&queue].get_token();
}

// Waits for `future`, whose work was sent to `queue`. Throws std::runtime_error(kQuitting) when the
// work is dropped (the queue went) or the queue is released.
template <class T>
T wait(const MainQueue& queue, std::future<T>& future) {
  using namespace std::chrono_literals;
  try {
    while (future.wait_for(20ms) != std::future_status::ready) {
      if (isReleased(queue)) throw std::runtime_error(std::string(kQuitting));
    }
    return future.get();
  } catch (const std::future_error&) {
    throw std::runtime_error(std::string(kQuitting));
  }
}

}  // namespace MCPHostQuit
}  // namespace vx
