#include "platform/image/codecs/Codecs.h"

namespace vx::ImageDecoder::codecs {

void premultiplyRGBAToBGRA(PixelBuffer& buffer) {
  for (int y = 0; y < buffer.height; ++y) {
    std::uint8_t* p = buffer.bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(buffer.bytesPerRow);
    for (int x = 0; x < buffer.width; ++x, p += 4) {
      const unsigned r = p[0], g = p[1], b = p[2], a = p[3];
      p[0] = static_cast<std::uint8_t>((b * a + 127) / 255);
      p[1] = static_cast<std::uint8_t>((g * a + 127) / 255);
      p[2] = static_cast<std::uint8_t>((r * a + 127) / 255);
    }
  }
}

}  // namespace vx::ImageDecoder::codecs
