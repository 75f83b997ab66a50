#pragma once
// Lets one caller through at a time and the rest in the order they arrived; a leaving holder hands
// the turn straight to the oldest waiter, so no later arrival can overtake the queue.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace vx {

class Turnstile {
 public:
  // Blocks until the caller holds the turnstile.
  void enter();
  // Must be called once by the holder of each enter().
  void leave();
  // Callers blocked in enter().
  std::size_t waiting() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t nextTicket_ = 0;  // drawn by the next arrival
  std::uint64_t serving_ = 0;     // the ticket that may hold the turnstile
  bool held_ = false;
};

}  // namespace vx
