#pragma once
// One decoder per codec library, each checking the header's size against the limits first.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "platform/image/ImageDecoder.h"

namespace vx::ImageDecoder::codecs {

std::expected<PixelBuffer, ImageError> decodePNG(std::span<const std::uint8_t> bytes, const Limits& limits);
std::expected<PixelBuffer, ImageError> decodeJPEG(std::span<const std::uint8_t> bytes, const Limits& limits);
// At the smallest reduced DCT scale whose longer side is still `minimumLongSide` or more (0: full
// size); `exif`, when given, receives the Exif data of the file (empty without one).
std::expected<PixelBuffer, ImageError> decodeJPEGReduced(std::span<const std::uint8_t> bytes,
                                                         const Limits& limits, int minimumLongSide,
                                                         std::vector<std::uint8_t>* exif);
std::expected<PixelBuffer, ImageError> decodeWebP(std::span<const std::uint8_t> bytes, const Limits& limits);
// Scaled by libwebp as it decodes, so that the longer side is at most `maxSide` (0: full size), each
// side rounded as ImageThumbnail::shrunk rounds it; the limits hold for the picture's full size.
std::expected<PixelBuffer, ImageError> decodeWebPReduced(std::span<const std::uint8_t> bytes,
                                                         const Limits& limits, int maxSide);
std::expected<PixelBuffer, ImageError> decodeHEIF(std::span<const std::uint8_t> bytes, const Limits& limits);

// Straight RGBA rows to premultiplied BGRA in place.
void premultiplyRGBAToBGRA(PixelBuffer& buffer);

}  // namespace vx::ImageDecoder::codecs
