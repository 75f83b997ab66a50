#include "platform/dispatch/CountingGroup.h"

namespace vx {

void CountingGroup::enter() {
  std::lock_guard lock(mutex_);
  ++count_;
}

void CountingGroup::leave() {
  bool reachedZero = false;
  {
    std::lock_guard lock(mutex_);
    if (count_ > 0) --count_;
    reachedZero = count_ == 0;
  }
  if (reachedZero) zero_.notify_all();
}

bool CountingGroup::waitFor(std::chrono::nanoseconds timeout) {
  std::unique_lock lock(mutex_);
  return zero_.wait_for(lock, timeout, [this] { return count_ == 0; });
}

}  // namespace vx
