#include "platform/image/ImageDecoder.h"

#include <fstream>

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
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) return std::unexpected(ImageError(ImageError::Kind::unreadable, error.message()));
  if (size > static_cast<std::uintmax_t>(limits.maxBytes)) return std::unexpected(ImageError(ImageError::Kind::tooLarge));
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::unexpected(ImageError(ImageError::Kind::unreadable));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    return std::unexpected(ImageError(ImageError::Kind::unreadable));
  }
  return decode(bytes, limits);
}

}  // namespace vx::ImageDecoder
