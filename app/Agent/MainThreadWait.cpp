#include "app/Agent/MainThreadWait.h"

#include <stdexcept>
#include <string>

#include "app/Agent/MCPHostQuit.h"
#include "app/Agent/MainThreadCall.h"
#include "platform/dispatch/Clock.h"

namespace vx::MainThreadWait {

void until(MainQueue& queue, const Clock& clock, const std::function<bool()>& check,
           std::chrono::milliseconds interval) {
  const std::stop_token quitting = MCPHostQuit::releaseToken(queue);
  while (!MainThreadCall::run(queue, [check] { return check(); })) {
    // From the end of the check: a main thread that is slow to answer gets no burst of checks.
    if (!clock.sleepUntil(clock.now() + interval, quitting))
      throw std::runtime_error(std::string(MCPHostQuit::kQuitting));
  }
}

}  // namespace vx::MainThreadWait
