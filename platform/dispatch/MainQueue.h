#pragma once
// The main thread as seen from below the application: libraries hand it work to report back. The
// application binds it to its event loop; tests bind it to a loop they drive (ManualMainQueue).

#include <functional>

namespace vx {

class MainQueue {
 public:
  virtual ~MainQueue() = default;
  // Runs `task` on the main thread later, after the tasks queued before it.
  virtual void async(std::function<void()> task) = 0;
  // Whether the calling thread is the main thread.
  virtual bool isCurrent() const = 0;
};

}  // namespace vx
