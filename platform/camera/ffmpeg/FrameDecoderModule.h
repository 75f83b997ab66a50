#pragma once
// What the camera module (vexmara-camera.so, with FFmpeg's MJPEG decoder and picture converter)
// gives the program: the decoder behind V4L2FrameDecoder, loaded when a camera first streams.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string_view>

#include "platform/camera/CameraError.h"
#include "platform/camera/v4l2/V4L2FrameDecoder.h"
#include "platform/media/PixelBuffer.h"

namespace vx {

struct V4L2FrameDecoder::State {
  virtual ~State() = default;
  virtual std::expected<PixelBuffer, CameraError> decode(std::span<const std::uint8_t> bytes, int bytesPerLine) = 0;
};

struct FrameDecoderModule {
  static constexpr std::string_view kName = "vexmara-camera";
  static constexpr const char* kEntry = "vexmaraCameraModule";

  std::expected<std::unique_ptr<V4L2FrameDecoder::State>, CameraError> (*makeDecoder)(std::uint32_t pixelFormat,
                                                                                      int width, int height);
};

}  // namespace vx
