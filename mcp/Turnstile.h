#pragma once
// Lets one caller through at a time and the rest in the order they arrived; a leaving holder hands
// the turn straight to the oldest waiter, so no later arrival can overtake the queue. A waiter may
// give up its place (its caller has gone), and those behind it move up. A caller may take its place
// in the line on one thread (where the order is known) and wait for its turn on another.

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
  using Ticket = std::uint64_t;

  // Takes the next place in the line; the caller then enters with it or leaves the line.
  Ticket join();
  // Blocks until the holder of `ticket` holds the turnstile (true), or until `keepWaiting` says no
  // (false: the caller gave up its place and holds nothing).
  bool enter(Ticket ticket, const KeepWaiting& keepWaiting = {});
  // Joins and enters at once.
  bool enter(const KeepWaiting& keepWaiting = {}) { return enter(join(), keepWaiting); }
  // Gives up a place taken with join() that will not enter.
  void leaveLine(Ticket ticket);
  // Must be called once by the holder of each enter() that gave true.
  void leave();
  // Callers in the line, waiting or about to.
  std::size_t waiting() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable turn_;
  Ticket nextTicket_ = 0;       // drawn by the next arrival
  std::deque<Ticket> waiting_;  // tickets of the callers in the line, oldest first
  bool held_ = false;
};

}  // namespace vx
