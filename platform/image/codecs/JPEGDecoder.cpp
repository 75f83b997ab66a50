#include <cstdio>
// jpeglib needs stdio's types first.
#include <jpeglib.h>

#include <csetjmp>
#include <string>

#include "platform/image/codecs/Codecs.h"

namespace vx::ImageDecoder::codecs {

namespace {

// A progressive picture is sent in scans, each decoded over the whole picture; ordinary files
// have about ten. A file of thousands keeps the decoder busy for seconds, so it is refused.
constexpr int kMostScans = 100;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

struct ScanLimit {
  jpeg_progress_mgr base;
  volatile bool exceeded = false;
};

void onError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void onMessage(j_common_ptr) {}

void onProgress(j_common_ptr info) {
  if (!info->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMostScans) return;
  reinterpret_cast<ScanLimit*>(info->progress)->exceeded = true;
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

enum class Outcome { decoded, tooLarge, tooManyScans, corrupt };

// The decoding itself, in a frame of its own that holds nothing with a destructor: the error exit
// jumps back into it, and `out` belongs to the caller, so no object's state is lost across the jump.
Outcome decodeInto(std::span<const std::uint8_t> bytes, const Limits& limits, PixelBuffer& out) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  ScanLimit scans{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onError;
  errors.base.output_message = onMessage;
  scans.base.progress_monitor = onProgress;
  // Read after the jump back, so kept out of registers.
  volatile bool tooLarge = false;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    if (tooLarge) return Outcome::tooLarge;
    return scans.exceeded ? Outcome::tooManyScans : Outcome::corrupt;
  }
  jpeg_create_decompress(&info);
  info.progress = &scans.base;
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
  return Outcome::decoded;
}

}  // namespace

std::expected<PixelBuffer, ImageError> decodeJPEG(std::span<const std::uint8_t> bytes, const Limits& limits) {
  PixelBuffer out;
  switch (decodeInto(bytes, limits, out)) {
    case Outcome::decoded:
      return out;
    case Outcome::tooLarge:
      return std::unexpected(ImageError(ImageError::Kind::tooLarge));
    case Outcome::tooManyScans:
      return std::unexpected(ImageError(ImageError::Kind::corrupt, "JPEG of more than " + std::to_string(kMostScans) + " scans"));
    case Outcome::corrupt:
      break;
  }
  return std::unexpected(ImageError(ImageError::Kind::corrupt, "JPEG"));
}

}  // namespace vx::ImageDecoder::codecs
