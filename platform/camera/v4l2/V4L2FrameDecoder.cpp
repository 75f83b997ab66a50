// The camera's pictures through the camera module, loaded when a camera first streams.

#include "platform/camera/v4l2/V4L2FrameDecoder.h"

#include "platform/camera/ffmpeg/FrameDecoderModule.h"
#include "platform/module/Modules.h"

namespace vx {

V4L2FrameDecoder::V4L2FrameDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
V4L2FrameDecoder::~V4L2FrameDecoder() = default;

std::expected<std::unique_ptr<V4L2FrameDecoder>, CameraError> V4L2FrameDecoder::make(std::uint32_t pixelFormat,
                                                                                    int width, int height) {
  const auto module = Modules::loaded<FrameDecoderModule>();
  if (!module) return std::unexpected(CameraError(CameraError::Kind::formatUnsupported, module.error().message()));
  auto state = (*module)->makeDecoder(pixelFormat, width, height);
  if (!state) return std::unexpected(state.error());
  return std::unique_ptr<V4L2FrameDecoder>(new V4L2FrameDecoder(std::move(*state)));
}

std::expected<PixelBuffer, CameraError> V4L2FrameDecoder::decode(std::span<const std::uint8_t> bytes,
                                                                 int bytesPerLine) {
  return state_->decode(bytes, bytesPerLine);
}

}  // namespace vx
