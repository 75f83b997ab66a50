#include "platform/gpu/GPUError.h"

#include <fmt/format.h>

namespace vx::gpu {

std::string GPUError::message() const {
  const auto with = [this](const char* sentence) {
    return detail_.empty() ? std::string(sentence) : fmt::format("{} ({})", sentence, detail_);
  };
  switch (kind_) {
    case Kind::noDevice:
      return with("No GPU is available on this computer.");
    case Kind::shaderCompilation:
      return with("A shader did not compile.");
    case Kind::textureCreation:
      return with("Could not allocate a GPU texture.");
    case Kind::readBack:
      return with("Could not read the picture back from the GPU.");
    case Kind::gpuFailed:
      return with("The GPU did not finish its work.");
  }
  return "The GPU failed.";
}

}  // namespace vx::gpu
