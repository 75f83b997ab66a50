#pragma once
// The failures of the GPU layer, each a short sentence; the detail is the driver's own words.

#include <string>
#include <utility>

namespace vx::gpu {

class GPUError {
 public:
  enum class Kind {
    // No display or context with OpenGL 4.5 could be made.
    noDevice,
    // A compute shader did not compile or link; the detail is the compiler's log.
    shaderCompilation,
    // A texture or buffer could not be allocated or filled.
    textureCreation,
    // The pixels of a texture could not be read back.
    readBack,
    // The GPU did not finish the work in time, or lost the context.
    gpuFailed,
  };

  explicit GPUError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const GPUError&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

}  // namespace vx::gpu
