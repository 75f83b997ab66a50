#pragma once
// The failures of drawing a frame on the GPU, each with the sentence the user sees.

#include <cstdint>
#include <string>
#include <utility>

namespace vx {

class RenderError {
 public:
  enum class Kind {
    // The detail is the compiler's log.
    shaderCompilation,
    // The detail is the kernel's name.
    missingFunction,
    pixelBufferCreation,
    noGPUDevice,
    textureCreation,
    // A redaction could not be drawn: the frame is not handed on with the region uncovered.
    redactionFailed,
    // The finished frame could not be read from the GPU.
    readBack,
  };

  static RenderError shaderCompilation(std::string log) { return RenderError(Kind::shaderCompilation, std::move(log)); }
  static RenderError missingFunction(std::string name) { return RenderError(Kind::missingFunction, std::move(name)); }
  static RenderError pixelBufferCreation(std::int32_t status) { return RenderError(Kind::pixelBufferCreation, {}, status); }
  static RenderError noGPUDevice() { return RenderError(Kind::noGPUDevice); }
  static RenderError textureCreation() { return RenderError(Kind::textureCreation); }
  static RenderError redactionFailed() { return RenderError(Kind::redactionFailed); }
  static RenderError readBack() { return RenderError(Kind::readBack); }

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  std::int32_t status() const { return status_; }
  std::string message() const;

  bool operator==(const RenderError&) const = default;

 private:
  explicit RenderError(Kind kind, std::string detail = {}, std::int32_t status = 0)
      : kind_(kind), detail_(std::move(detail)), status_(status) {}

  Kind kind_;
  std::string detail_;
  std::int32_t status_;
};

}  // namespace vx
