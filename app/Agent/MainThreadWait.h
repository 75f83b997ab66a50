#pragma once
// Waits as timers on the main thread: a check that runs there now and then every interval until it
// says done. Only the calling (connection) thread blocks.

#include <chrono>
#include <functional>

namespace vx {

class MainQueue;

namespace MainThreadWait {

inline constexpr std::chrono::milliseconds kInterval{100};

// Runs `check` on the main thread at once and then every `interval` until it returns true.
void until(MainQueue& queue, std::function<bool()> check, std::chrono::milliseconds interval = kInterval);

}  // namespace MainThreadWait
}  // namespace vx
