#pragma once
// What the picture codecs module (vexmara-picturecodecs.so, with libjpeg and libwebp) gives the
// program: the JPEG and WebP decoders behind ImageDecoder, loaded with the first such picture.

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "platform/image/ImageDecoder.h"

namespace vx::ImageDecoder::codecs {

// The module's own decoders; `decodeJPEGInModule` as decodeJPEGReduced, `decodeWebPInModule` as
// decodeWebPReduced.
std::expected<PixelBuffer, ImageError> decodeJPEGInModule(std::span<const std::uint8_t> bytes,
                                                          const Limits& limits, int minimumLongSide,
                                                          std::vector<std::uint8_t>* exif);
std::expected<PixelBuffer, ImageError> decodeWebPInModule(std::span<const std::uint8_t> bytes,
                                                          const Limits& limits, int maxSide);

struct PictureCodecsModule {
  static constexpr std::string_view kName = "vexmara-picturecodecs";
  static constexpr const char* kEntry = "vexmaraPictureCodecsModule";

  decltype(&decodeJPEGInModule) decodeJPEG;
  decltype(&decodeWebPInModule) decodeWebP;
};

}  // namespace vx::ImageDecoder::codecs
