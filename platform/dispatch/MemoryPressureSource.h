#pragma once
// Notice that the machine is short of memory, delivered on a serial queue. The Linux source reads
// pressure stall information (/proc/pressure/memory); the tests' FakeMemoryPressure (tests/support)
// signals by hand.

#include <functional>
#include <memory>

namespace vx {

class SerialQueue;

enum class MemoryPressureLevel { warning, critical };

// Events reach the handler while this lives; once the destructor has returned no handler starts
// (one already running on the queue runs to its end).
class MemoryPressureWatch {
 public:
  virtual ~MemoryPressureWatch() = default;
};

class MemoryPressureSource {
 public:
  virtual ~MemoryPressureSource() = default;
  // Runs `handler` on `queue` for each warning and critical event. Where the system cannot report
  // pressure the watch simply never fires.
  virtual std::unique_ptr<MemoryPressureWatch> watch(SerialQueue& queue,
                                                     std::function<void(MemoryPressureLevel)> handler) = 0;
};

}  // namespace vx
