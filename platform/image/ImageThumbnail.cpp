#include "platform/image/ImageThumbnail.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/image/ImageFileBytes.h"
#include "platform/image/codecs/Codecs.h"

namespace vx::ImageThumbnail {

namespace {

std::uint32_t readExifNumber(std::span<const std::uint8_t> data, std::size_t at, int bytes, bool bigEndian) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    const std::uint32_t byte = data[at + static_cast<std::size_t>(bigEndian ? i : bytes - 1 - i)];
    value = value << 8 | byte;
  }
  return value;
}

}  // namespace

int exifOrientation(std::span<const std::uint8_t> exif) {
  if (exif.size() < 8) return 1;
  bool bigEndian = false;
  if (exif[0] == 'M' && exif[1] == 'M') {
    bigEndian = true;
  } else if (!(exif[0] == 'I' && exif[1] == 'I')) {
    return 1;
  }
  if (readExifNumber(exif, 2, 2, bigEndian) != 42) return 1;
  const std::uint64_t directory = readExifNumber(exif, 4, 4, bigEndian);
  if (directory + 2 > exif.size()) return 1;
  const std::uint64_t entries = readExifNumber(exif, static_cast<std::size_t>(directory), 2, bigEndian);
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint64_t entry = directory + 2 + i * 12;
    if (entry + 12 > exif.size()) return 1;
    const auto at = static_cast<std::size_t>(entry);
    if (readExifNumber(exif, at, 2, bigEndian) != 0x0112) continue;
    // A SHORT value sits in the first two bytes of the value field.
    const std::uint32_t value = readExifNumber(exif, at + 8, 2, bigEndian);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

PixelBuffer oriented(const PixelBuffer& picture, int orientation) {
  if (orientation <= 1 || orientation > 8 || !picture.isValid()) return picture;
  const int w = picture.width;
  const int h = picture.height;
  const bool swaps = orientation >= 5;
  PixelBuffer out = PixelBuffer::make(swaps ? h : w, swaps ? w : h);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = picture.bytes.data() + static_cast<std::size_t>(y) * picture.bytesPerRow;
    for (int x = 0; x < w; ++x) {
      int dx = x;
      int dy = y;
      switch (orientation) {
        case 2:
          dx = w - 1 - x;
          break;
        case 3:
          dx = w - 1 - x;
          dy = h - 1 - y;
          break;
        case 4:
          dy = h - 1 - y;
          break;
        case 5:
          dx = y;
          dy = x;
          break;
        case 6:
          dx = h - 1 - y;
          dy = x;
          break;
        case 7:
          dx = h - 1 - y;
          dy = w - 1 - x;
          break;
        case 8:
          dx = y;
          dy = w - 1 - x;
          break;
        default:
          break;
      }
      std::copy_n(row + static_cast<std::size_t>(x) * 4, 4,
                  out.bytes.data() + static_cast<std::size_t>(dy) * out.bytesPerRow +
                      static_cast<std::size_t>(dx) * 4);
    }
  }
  return out;
}

PixelBuffer shrunk(const PixelBuffer& picture, int maxSide) {
  const int longSide = std::max(picture.width, picture.height);
  if (!picture.isValid() || maxSide <= 0 || longSide <= maxSide) return picture;
  const double scale = static_cast<double>(maxSide) / longSide;
  const int w = std::clamp(static_cast<int>(std::lround(picture.width * scale)), 1, maxSide);
  const int h = std::clamp(static_cast<int>(std::lround(picture.height * scale)), 1, maxSide);
  PixelBuffer out = PixelBuffer::make(w, h);
  // Each output pixel averages the source pixels whose centres fall in its footprint.
  for (int oy = 0; oy < h; ++oy) {
    const int y0 = static_cast<int>(static_cast<std::int64_t>(oy) * picture.height / h);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<std::int64_t>(oy + 1) * picture.height / h));
    for (int ox = 0; ox < w; ++ox) {
      const int x0 = static_cast<int>(static_cast<std::int64_t>(ox) * picture.width / w);
      const int x1 =
          std::max(x0 + 1, static_cast<int>(static_cast<std::int64_t>(ox + 1) * picture.width / w));
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (int y = y0; y < y1; ++y) {
        const std::uint8_t* px = picture.bytes.data() + static_cast<std::size_t>(y) * picture.bytesPerRow +
                                 static_cast<std::size_t>(x0) * 4;
        for (int x = x0; x < x1; ++x, px += 4)
          for (int c = 0; c < 4; ++c) sum[c] += px[c];
      }
      const std::uint64_t count = static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
      std::uint8_t* dst = out.bytes.data() + static_cast<std::size_t>(oy) * out.bytesPerRow +
                          static_cast<std::size_t>(ox) * 4;
      for (int c = 0; c < 4; ++c) dst[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return out;
}

std::expected<PixelBuffer, ImageError> decode(std::span<const std::uint8_t> bytes, int maxSide,
                                              const ImageDecoder::Limits& limits) {
  const auto format = ImageDecoder::sniff(bytes);
  if (!format) return std::unexpected(ImageError(ImageError::Kind::unsupportedFormat));
  if (*format == ImageDecoder::Format::jpeg) {
    std::vector<std::uint8_t> exif;
    auto reduced = ImageDecoder::codecs::decodeJPEGReduced(bytes, limits, maxSide, &exif);
    if (!reduced) return std::unexpected(reduced.error());
    return shrunk(oriented(*reduced, exifOrientation(exif)), maxSide);
  }
  if (*format == ImageDecoder::Format::webp) {
    auto reduced = ImageDecoder::codecs::decodeWebPReduced(bytes, limits, maxSide);
    if (!reduced) return std::unexpected(reduced.error());
    return shrunk(*reduced, maxSide);
  }
  // libheif applies the stored rotation and mirroring as it decodes; PNG carries none we read.
  auto full = ImageDecoder::decode(bytes, limits);
  if (!full) return std::unexpected(full.error());
  return shrunk(*full, maxSide);
}

std::expected<PixelBuffer, ImageError> decodeFile(const std::filesystem::path& file, int maxSide,
                                                  const ImageDecoder::Limits& limits) {
  const auto bytes = readImageFile(file, limits.maxBytes);
  if (!bytes) return std::unexpected(bytes.error());
  return decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), maxSide,
                limits);
}

}  // namespace vx::ImageThumbnail
