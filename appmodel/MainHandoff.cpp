#include "appmodel/MainHandoff.h"

#include <utility>

#include "platform/dispatch/MainQueue.h"

namespace vx {

void MainHandoff::operator()(std::function<void()> task) const {
  // The model is destroyed on the main thread, so a check there cannot race its destruction.
  queue->async([alive = alive, task = std::move(task)] {
    if (!alive.expired()) task();
  });
}

}  // namespace vx
