#pragma once
// What the HEIF module (vexmara-heif.so, with libheif and its decoders) gives the program.

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "platform/image/ImageDecoder.h"

namespace vx::ImageDecoder::codecs {

struct HEIFModule {
  static constexpr std::string_view kName = "vexmara-heif";
  static constexpr const char* kEntry = "vexmaraHEIFModule";

  std::expected<PixelBuffer, ImageError> (*decode)(std::span<const std::uint8_t> bytes, const Limits& limits);
};

}  // namespace vx::ImageDecoder::codecs
