#pragma once
// Queues work for the main thread from any thread; the work runs only while its model exists. A
// copy may outlive the model, so threads that might finish after it hold one of these.

#include <functional>
#include <memory>

namespace vx {

class MainQueue;

struct MainHandoff {
  MainQueue* queue = nullptr;
  std::weak_ptr<const void> alive;

  void operator()(std::function<void()> task) const;
};

}  // namespace vx
