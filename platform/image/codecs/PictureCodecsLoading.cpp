// JPEG and WebP pictures through the picture codecs module, loaded with the first one.

#include "platform/image/codecs/Codecs.h"
#include "platform/image/codecs/PictureCodecsModule.h"
#include "platform/module/Modules.h"

namespace vx::ImageDecoder::codecs {
namespace {

std::expected<const PictureCodecsModule*, ImageError> module() {
  const auto loaded = Modules::loaded<PictureCodecsModule>();
  if (!loaded) return std::unexpected(ImageError(ImageError::Kind::unreadable, loaded.error().message()));
  return *loaded;
}

}  // namespace

std::expected<PixelBuffer, ImageError> decodeJPEG(std::span<const std::uint8_t> bytes, const Limits& limits) {
  return decodeJPEGReduced(bytes, limits, 0, nullptr);
}

std::expected<PixelBuffer, ImageError> decodeJPEGReduced(std::span<const std::uint8_t> bytes,
                                                         const Limits& limits, int minimumLongSide,
                                                         std::vector<std::uint8_t>* exif) {
  const auto loaded = module();
  if (!loaded) return std::unexpected(loaded.error());
  return (*loaded)->decodeJPEG(bytes, limits, minimumLongSide, exif);
}

std::expected<PixelBuffer, ImageError> decodeWebP(std::span<const std::uint8_t> bytes, const Limits& limits) {
  return decodeWebPReduced(bytes, limits, 0);
}

std::expected<PixelBuffer, ImageError> decodeWebPReduced(std::span<const std::uint8_t> bytes,
                                                         const Limits& limits, int maxSide) {
  const auto loaded = module();
  if (!loaded) return std::unexpected(loaded.error());
  return (*loaded)->decodeWebP(bytes, limits, maxSide);
}

}  // namespace vx::ImageDecoder::codecs
