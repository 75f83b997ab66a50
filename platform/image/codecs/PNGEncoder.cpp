#include <png.h>

#include <algorithm>
#include <csetjmp>

#include "platform/image/ImageEncoder.h"

namespace vx::ImageEncoder {

namespace {
void writeBytes(png_structp png, png_bytep data, png_size_t count) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}
void flushNothing(png_structp) {}
void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}
}  // namespace

std::expected<std::vector<std::uint8_t>, ImageError> encodePNG(const PixelBuffer& picture) {
  if (!picture.isValid()) return std::unexpected(ImageError(ImageError::Kind::corrupt, "no picture"));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (!png) return std::unexpected(ImageError(ImageError::Kind::corrupt));
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width) * 4);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::unexpected(ImageError(ImageError::Kind::corrupt, "PNG"));
  }
  png_set_write_fn(png, &out, writeBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* in = picture.bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.bytesPerRow);
    for (int x = 0; x < picture.width; ++x) {
      const unsigned b = in[x * 4], g = in[x * 4 + 1], r = in[x * 4 + 2], a = in[x * 4 + 3];
      const auto straight = [a](unsigned c) { return static_cast<std::uint8_t>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0); };
      row[static_cast<std::size_t>(x) * 4] = straight(r);
      row[static_cast<std::size_t>(x) * 4 + 1] = straight(g);
      row[static_cast<std::size_t>(x) * 4 + 2] = straight(b);
      row[static_cast<std::size_t>(x) * 4 + 3] = static_cast<std::uint8_t>(a);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace vx::ImageEncoder
