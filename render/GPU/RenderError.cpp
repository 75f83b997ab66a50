#include "render/GPU/RenderError.h"

#include <fmt/format.h>

namespace vx {

std::string RenderError::message() const {
  switch (kind_) {
    case Kind::shaderCompilation:
      return "Could not compile the render shaders: " + detail_;
    case Kind::missingFunction:
      return "Render function '" + detail_ + "' is missing.";
    case Kind::pixelBufferCreation:
      return fmt::format("Could not allocate a pixel buffer ({}).", status_);
    case Kind::noGPUDevice:
      return "No GPU device is available on this computer.";
    case Kind::textureCreation:
      return "Could not allocate a render texture.";
    case Kind::redactionFailed:
      return "Could not cover a private region of the frame, so the frame was not drawn.";
    case Kind::readBack:
      return "Could not read the rendered frame back from the GPU.";
  }
  return "Could not render the frame.";
}

}  // namespace vx
