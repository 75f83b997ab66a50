#include <webp/decode.h>

#include "platform/image/codecs/Codecs.h"
#include "platform/image/codecs/PictureCodecsModule.h"

namespace vx::ImageDecoder::codecs {

std::expected<PixelBuffer, ImageError> decodeWebPInModule(std::span<const std::uint8_t> bytes,
                                                          const Limits& limits) {
  int width = 0;
  int height = 0;
  if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) {
    return std::unexpected(ImageError(ImageError::Kind::corrupt, "WebP"));
  }
  if (!fits(width, height, limits)) return std::unexpected(ImageError(ImageError::Kind::tooLarge));
  PixelBuffer out = PixelBuffer::make(width, height);
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), out.bytes.data(), out.bytes.size(), out.bytesPerRow)) {
    return std::unexpected(ImageError(ImageError::Kind::corrupt, "WebP"));
  }
  premultiplyRGBAToBGRA(out);
  return out;
}

}  // namespace vx::ImageDecoder::codecs
