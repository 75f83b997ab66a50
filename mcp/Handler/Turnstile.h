#pragma once
// Lets one caller through at a time and the rest in the order they arrived; a leaving holder hands
// the turn straight to the oldest waiter, so no later arrival can overtake the queue. A waiter may
// give up its place (its caller has gone), and those behind it move up.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace vx {

class Turnstile {
 public:
  // How often a waiter is asked whether it still waits.
  static constexpr std::chrono::milliseconds kCheckInterval{200};

  // Whether the caller still wants its turn; asked about every kCheckInterval while it waits, on
  // its own thread and without the turnstile's lock.
  using KeepWaiting = std::function<bool()>;

  // Blocks until the caller holds the turnstile (true), or until `keepWaiting` says no (false: the
  // caller gave up its place and holds nothing).
  bool enter(const KeepWaiting& keepWaiting = {});
  // Must be called once by the holder of each enter() that gave true.
  void leave();
  // Callers blocked in enter().
  std::size_t waiting() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t nextTicket_ = 0;       // drawn by the next arrival
  std::deque<std::uint64_t> waiting_;  // tickets of the callers in enter(), oldest first
  bool held_ = false;
};

}  // namespace vx
