#pragma once
// A memory-pressure source for tests: signal() reaches every live watch on its queue.

#include <cstddef>
#include <memory>

#include "platform/dispatch/MemoryPressureSource.h"

namespace vx {

class FakeMemoryPressure final : public MemoryPressureSource {
 public:
  FakeMemoryPressure();
  ~FakeMemoryPressure() override;

  std::unique_ptr<MemoryPressureWatch> watch(SerialQueue& queue,
                                             std::function<void(MemoryPressureLevel)> handler) override;

  // Queues the event on the queue of each live watch and returns.
  void signal(MemoryPressureLevel level);
  std::size_t liveWatches() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vx
