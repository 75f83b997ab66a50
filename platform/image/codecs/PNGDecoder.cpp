#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/image/codecs/Codecs.h"

namespace vx::ImageDecoder::codecs {

namespace {

struct Reader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (reader->bytes.size() - reader->at < count) png_error(png, "truncated");
  std::memcpy(out, reader->bytes.data() + reader->at, count);
  reader->at += count;
}

std::uint32_t bigEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Whether the file's IHDR names a size beyond the limits. libpng refuses such a header with an
// error of its own before our check below sees the size, which would read as damage.
bool headerTooLarge(std::span<const std::uint8_t> bytes, const Limits& limits) {
  constexpr std::size_t kWidthAt = 16;
  constexpr std::size_t kHeaderEnd = 24;
  if (bytes.size() < kHeaderEnd || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return false;
  const std::uint32_t width = bigEndian32(bytes.data() + kWidthAt);
  const std::uint32_t height = bigEndian32(bytes.data() + kWidthAt + 4);
  // A zero side is damage, not size.
  return width > 0 && height > 0 && !fits(width, height, limits);
}

// libpng's own messages would go to stderr; a failure is reported through our error instead.
void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

}  // namespace

std::expected<PixelBuffer, ImageError> decodePNG(std::span<const std::uint8_t> bytes, const Limits& limits) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (!png) return std::unexpected(ImageError(ImageError::Kind::corrupt));
  png_infop info = png_create_info_struct(png);
  Reader reader{bytes};
  PixelBuffer out;
  std::vector<png_bytep> rows;
  // Read after the jump back, so kept out of registers.
  volatile bool tooLarge = false;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (tooLarge || headerTooLarge(bytes, limits)) return std::unexpected(ImageError(ImageError::Kind::tooLarge));
    return std::unexpected(ImageError(ImageError::Kind::corrupt, "PNG"));
  }
  png_set_read_fn(png, &reader, readBytes);
  // libpng's own guard against absurd headers, in addition to ours below.
  png_set_user_limits(png, static_cast<png_uint_32>(limits.maxSide), static_cast<png_uint_32>(limits.maxSide));
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!fits(width, height, limits)) {
    tooLarge = true;
    png_error(png, "too large");
  }
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  out = PixelBuffer::make(static_cast<int>(width), static_cast<int>(height));
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.bytes.data() + static_cast<std::size_t>(y) * out.bytesPerRow;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  premultiplyRGBAToBGRA(out);
  return out;
}

}  // namespace vx::ImageDecoder::codecs
