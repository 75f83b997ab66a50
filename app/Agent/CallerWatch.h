#pragma once
// Watches, on a thread of its own, for the agent that asked for a long operation to go away (it
// cancelled the call or hung up), and then runs `onGone` once, so that the operation stops rather
// than run to an end nobody waits for.

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace vx {

class CallerWatch {
 public:
  static constexpr std::chrono::milliseconds kInterval{100};

  // `gone` empty: nothing is watched. Both are called from the watch's thread.
  CallerWatch(std::function<bool()> gone, std::function<void()> onGone,
              std::chrono::milliseconds interval = kInterval);
  // Ends the watch; `onGone` is not called after this returns.
  ~CallerWatch();
  CallerWatch(const CallerWatch&) = delete;
  CallerWatch& operator=(const CallerWatch&) = delete;

  // Whether the caller was seen to go.
  bool sawGone() const { return sawGone_.load(); }

 private:
  std::atomic<bool> sawGone_ = false;
  std::jthread thread_;
};

}  // namespace vx
