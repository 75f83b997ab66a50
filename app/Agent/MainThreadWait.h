#pragma once
// Waits for the main thread's state: a check that runs there now and then every interval of a
// clock until it says done. Only the calling (connection) thread waits, sleeping on the clock
// between the checks; the main thread never sleeps. Not for the main thread itself.

#include <chrono>
#include <functional>

namespace vx {

class Clock;
class MainQueue;

namespace MainThreadWait {

inline constexpr std::chrono::milliseconds kInterval{100};

// Runs `check` on the main thread at once and then every `interval` of `clock` until it returns
// true. Throws std::runtime_error with the quitting answer once the host lets go of `queue`.
void until(MainQueue& queue, const Clock& clock, const std::function<bool()>& check,
           std::chrono::milliseconds interval = kInterval);

}  // namespace MainThreadWait
}  // namespace vx
