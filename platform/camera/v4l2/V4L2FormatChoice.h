#pragma once
// Which of a V4L2 camera's offers to stream for a request: a format we can read, the size nearest
// the request, then the frame rate.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/camera/Camera.h"

namespace vx {

// One pixel format, size and frame rate a device offers.
struct V4L2Offer {
  // The V4L2 four-character code (V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV, …).
  std::uint32_t pixelFormat = 0;
  int width = 0;
  int height = 0;
  double framesPerSecond = 0;
  bool operator==(const V4L2Offer&) const = default;
};

namespace V4L2FormatChoice {

// Whether frames of `pixelFormat` can be turned into pictures (MJPEG and YUYV).
bool canRead(std::uint32_t pixelFormat);

// The smallest size that covers the request, else the largest one; at that size the lowest rate
// that reaches the asked one, else the highest; between formats at equal size and rate, YUYV (no
// decoding). Nothing when no offer has a readable format.
std::optional<V4L2Offer> choose(std::span<const V4L2Offer> offers, const CameraRequest& request);

}  // namespace V4L2FormatChoice

}  // namespace vx
