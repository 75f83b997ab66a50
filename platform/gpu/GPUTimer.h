#pragma once
// GPU time spent between begin() and end(), measured by the GPU itself (benchmarks).

#include <cstdint>
#include <memory>
#include <optional>

namespace vx::gpu {

class ContextCore;
class GPUContext;

class GPUTimer {
 public:
  explicit GPUTimer(GPUContext& context);
  GPUTimer(const GPUTimer&) = delete;
  GPUTimer& operator=(const GPUTimer&) = delete;
  ~GPUTimer();

  void begin();
  void end();
  // Nanoseconds of the last begin/end pair; waits for the result. Nothing without a measurement.
  std::optional<std::uint64_t> nanoseconds() const;

 private:
  std::shared_ptr<ContextCore> core_;
  unsigned query_ = 0;
  bool measured_ = false;
};

}  // namespace vx::gpu
