#include <cstdio>
// jpeglib needs stdio's types first.
#include <jpeglib.h>

#include <csetjmp>

#include "platform/image/codecs/Codecs.h"

namespace vx::ImageDecoder::codecs {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void onError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void onMessage(j_common_ptr) {}

}  // namespace

std::expected<PixelBuffer, ImageError> decodeJPEG(std::span<const std::uint8_t> bytes, const Limits& limits) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onError;
  errors.base.output_message = onMessage;
  PixelBuffer out;
  // Read after the jump back, so kept out of registers.
  volatile bool tooLarge = false;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    if (tooLarge) return std::unexpected(ImageError(ImageError::Kind::tooLarge));
    return std::unexpected(ImageError(ImageError::Kind::corrupt, "JPEG"));
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  if (!fits(info.image_width, info.image_height, limits)) {
    tooLarge = true;
    std::longjmp(errors.jump, 1);
  }
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  out = PixelBuffer::make(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.bytes.data() + static_cast<std::size_t>(info.output_scanline) * out.bytesPerRow;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return out;
}

}  // namespace vx::ImageDecoder::codecs
