// HEIF pictures through the HEIF module, loaded with the first one: libheif brings its decoders
// (HEVC, AV1) along, which no launch should wait for.

#include "platform/image/codecs/Codecs.h"
#include "platform/image/codecs/HEIFModule.h"
#include "platform/module/Modules.h"

namespace vx::ImageDecoder::codecs {

std::expected<PixelBuffer, ImageError> decodeHEIF(std::span<const std::uint8_t> bytes, const Limits& limits) {
  const auto module = Modules::loaded<HEIFModule>();
  if (!module) return std::unexpected(ImageError(ImageError::Kind::unreadable, module.error().message()));
  return (*module)->decode(bytes, limits);
}

}  // namespace vx::ImageDecoder::codecs
