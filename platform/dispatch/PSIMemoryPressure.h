#pragma once
// Memory pressure from the kernel's pressure stall information: a warning when some tasks were
// stalled on memory for 10% of a second, critical when all were for 5%.

#include <filesystem>

#include "platform/dispatch/MemoryPressureSource.h"

namespace vx {

class PSIMemoryPressure final : public MemoryPressureSource {
 public:
  explicit PSIMemoryPressure(std::filesystem::path file = "/proc/pressure/memory") : file_(std::move(file)) {}

  std::unique_ptr<MemoryPressureWatch> watch(SerialQueue& queue,
                                             std::function<void(MemoryPressureLevel)> handler) override;

  // Whether the file takes triggers here (the kernel has PSI and lets this process set them).
  bool isAvailable() const;

 private:
  std::filesystem::path file_;
};

}  // namespace vx
