#pragma once
// Turns the frames a V4L2 camera hands over (MJPEG or YUYV) into BGRA pictures.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>

#include "platform/camera/CameraError.h"
#include "platform/media/PixelBuffer.h"

namespace vx {

class V4L2FrameDecoder {
 public:
  static std::expected<std::unique_ptr<V4L2FrameDecoder>, CameraError> make(std::uint32_t pixelFormat,
                                                                            int width, int height);
  ~V4L2FrameDecoder();
  V4L2FrameDecoder(const V4L2FrameDecoder&) = delete;
  V4L2FrameDecoder& operator=(const V4L2FrameDecoder&) = delete;

  // `bytes` is one frame as the device filled it; `bytesPerLine` the device's row stride for
  // uncompressed formats (0: tightly packed).
  std::expected<PixelBuffer, CameraError> decode(std::span<const std::uint8_t> bytes, int bytesPerLine = 0);

  // What the camera module makes for it (platform/camera/ffmpeg/FrameDecoderModule.h).
  struct State;

 private:
  explicit V4L2FrameDecoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vx
