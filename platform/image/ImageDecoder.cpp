#include "platform/image/ImageDecoder.h"

#include "platform/image/ImageFileBytes.h"
#include "platform/image/codecs/Codecs.h"

namespace vx::ImageDecoder {

std::optional<Format> sniff(std::span<const std::uint8_t> b) {
  const auto starts = [&](std::initializer_list<int> magic, std::size_t at = 0) {
    if (b.size() < at + magic.size()) return false;
    std::size_t i = at;
    for (int m : magic) {
      if (b[i++] != m) return false;
    }
    return true;
  };
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return Format::png;
  if (starts({0xFF, 0xD8, 0xFF})) return Format::jpeg;
  if (starts({'R', 'I', 'F', 'F'}) && starts({'W', 'E', 'B', 'P'}, 8)) return Format::webp;
  if (starts({'f', 't', 'y', 'p'}, 4)) return Format::heif;
  return std::nullopt;
}

std::expected<PixelBuffer, ImageError> decode(std::span<const std::uint8_t> bytes, const Limits& limits) {
  const auto format = sniff(bytes);
  if (!format) return std::unexpected(ImageError(ImageError::Kind::unsupportedFormat));
  switch (*format) {
    case Format::png:
      return codecs::decodePNG(bytes, limits);
    case Format::jpeg:
      return codecs::decodeJPEG(bytes, limits);
    case Format::webp:
      return codecs::decodeWebP(bytes, limits);
    case Format::heif:
      return codecs::decodeHEIF(bytes, limits);
  }
  return std::unexpected(ImageError(ImageError::Kind::unsupportedFormat));
}

std::expected<PixelBuffer, ImageError> decodeFile(const std::filesystem::path& file, const Limits& limits) {
  const auto bytes = readImageFile(file, limits.maxBytes);
  if (!bytes) return std::unexpected(bytes.error());
  return decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), limits);
}

}  // namespace vx::ImageDecoder
