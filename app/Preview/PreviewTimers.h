#pragma once
// The preview's two timers (its 1/60 s playback clock and the scrub-settle timer) as an input:
// precise Qt timers in the application, timers on a clock the test moves in tests.

#include <functional>
#include <memory>

namespace vx {

class PreviewTimer {
 public:
  virtual ~PreviewTimer() = default;
  // No firing after this returns. Destroying the timer invalidates it too.
  virtual void invalidate() = 0;
};

class PreviewTimers {
 public:
  virtual ~PreviewTimers() = default;
  // Handlers run on the main thread.
  virtual std::unique_ptr<PreviewTimer> repeating(double intervalSeconds, std::function<void()> handler) = 0;
  virtual std::unique_ptr<PreviewTimer> once(double delaySeconds, std::function<void()> handler) = 0;
};

}  // namespace vx
