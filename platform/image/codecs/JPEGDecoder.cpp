#include <cstdio>
// jpeglib needs stdio's types first.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "platform/image/codecs/Codecs.h"
#include "platform/image/codecs/PictureCodecsModule.h"
#include "platform/module/Modules.h"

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
// `minimumLongSide` above 0 asks for the smallest reduced DCT scale (1/2, 1/4, 1/8) that keeps the
// longer side at least that long; `exif` (when given) receives the first Exif APP1 segment's data.
Outcome decodeInto(std::span<const std::uint8_t> bytes, const Limits& limits, PixelBuffer& out, int minimumLongSide,
                   std::vector<std::uint8_t>* exif) {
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
  if (exif) jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  if (!fits(info.image_width, info.image_height, limits)) {
    tooLarge = true;
    std::longjmp(errors.jump, 1);
  }
  if (exif) {
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
      if (marker->marker == JPEG_APP0 + 1 && marker->data_length > 6 &&
          std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
        exif->assign(marker->data + 6, marker->data + marker->data_length);
        break;
      }
    }
  }
  if (minimumLongSide > 0) {
    const unsigned longSide = std::max(info.image_width, info.image_height);
    unsigned denominator = 8;
    while (denominator > 1 && (longSide + denominator - 1) / denominator < static_cast<unsigned>(minimumLongSide))
      denominator /= 2;
    info.scale_num = 1;
    info.scale_denom = denominator;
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

std::expected<PixelBuffer, ImageError> decodeJPEGInModule(std::span<const std::uint8_t> bytes,
                                                          const Limits& limits, int minimumLongSide,
                                                          std::vector<std::uint8_t>* exif) {
  PixelBuffer out;
  switch (decodeInto(bytes, limits, out, minimumLongSide, exif)) {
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

namespace {

constexpr PictureCodecsModule kModule{.decodeJPEG = decodeJPEGInModule, .decodeWebP = decodeWebPInModule};

}  // namespace
}  // namespace vx::ImageDecoder::codecs

VEXMARA_MODULE_ENTRY const vx::ImageDecoder::codecs::PictureCodecsModule* vexmaraPictureCodecsModule() {
  return &vx::ImageDecoder::codecs::kModule;
}
