// The size check every decoder makes before it takes pixel memory, the HEIF module's included.

#include "platform/image/ImageDecoder.h"

namespace vx::ImageDecoder {

bool fits(std::int64_t width, std::int64_t height, const Limits& limits) {
  if (width <= 0 || height <= 0 || width > limits.maxSide || height > limits.maxSide) return false;
  const std::int64_t pixels = width * height;  // both at most 2^31: no overflow
  return pixels <= limits.maxPixels && pixels * 4 <= limits.maxBytes;
}

}  // namespace vx::ImageDecoder
