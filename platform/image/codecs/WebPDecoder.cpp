#include <webp/decode.h>

#include <algorithm>
#include <cmath>

#include "platform/image/codecs/Codecs.h"
#include "platform/image/codecs/PictureCodecsModule.h"

namespace vx::ImageDecoder::codecs {

std::expected<PixelBuffer, ImageError> decodeWebPInModule(std::span<const std::uint8_t> bytes,
                                                          const Limits& limits, int maxSide) {
  int width = 0;
  int height = 0;
  if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) {
    return std::unexpected(ImageError(ImageError::Kind::corrupt, "WebP"));
  }
  if (!fits(width, height, limits)) return std::unexpected(ImageError(ImageError::Kind::tooLarge));
  const int longSide = std::max(width, height);
  if (maxSide <= 0 || longSide <= maxSide) {
    PixelBuffer out = PixelBuffer::make(width, height);
    if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), out.bytes.data(), out.bytes.size(),
                            out.bytesPerRow)) {
      return std::unexpected(ImageError(ImageError::Kind::corrupt, "WebP"));
    }
    premultiplyRGBAToBGRA(out);
    return out;
  }
  // A wallpaper of 4096 x 4096 decoded whole, then shrunk, cost its thumbnail sixteen million
  // pixels twice over; libwebp's scaler averages the picture down as it comes out of the decoder.
  const double scale = static_cast<double>(maxSide) / longSide;
  PixelBuffer out = PixelBuffer::make(std::clamp(static_cast<int>(std::lround(width * scale)), 1, maxSide),
                                      std::clamp(static_cast<int>(std::lround(height * scale)), 1, maxSide));
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return std::unexpected(ImageError(ImageError::Kind::corrupt, "WebP"));
  config.options.use_scaling = 1;
  config.options.scaled_width = out.width;
  config.options.scaled_height = out.height;
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = out.bytes.data();
  config.output.u.RGBA.stride = out.bytesPerRow;
  config.output.u.RGBA.size = out.bytes.size();
  const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return std::unexpected(ImageError(ImageError::Kind::corrupt, "WebP"));
  premultiplyRGBAToBGRA(out);
  return out;
}

}  // namespace vx::ImageDecoder::codecs
