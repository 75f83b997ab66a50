#pragma once
// Small pictures of image files for choosers: always made from the full picture (never from a
// thumbnail a file may carry), turned as the file's orientation says, at most `maxSide` pixels on
// the longer side. A JPEG is decoded at a reduced DCT scale, so a large photo costs little; HEIF
// pictures come with their stored rotation and mirroring applied. The full picture's size is
// checked against the decoder's limits before any pixel memory is taken.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

#include "platform/image/ImageDecoder.h"

namespace vx::ImageThumbnail {

inline constexpr int kDefaultMaxSide = 160;

std::expected<PixelBuffer, ImageError> decode(std::span<const std::uint8_t> bytes,
                                              int maxSide = kDefaultMaxSide,
                                              const ImageDecoder::Limits& limits = {});
std::expected<PixelBuffer, ImageError> decodeFile(const std::filesystem::path& file,
                                                  int maxSide = kDefaultMaxSide,
                                                  const ImageDecoder::Limits& limits = {});

// The orientation tag (1…8) of Exif data as a JPEG's APP1 segment holds it after "Exif\0\0";
// 1 when there is none or the data is broken.
int exifOrientation(std::span<const std::uint8_t> exif);
// The picture turned and mirrored from Exif orientation `orientation` to upright.
PixelBuffer oriented(const PixelBuffer& picture, int orientation);
// The picture scaled down by area averaging so its longer side is at most `maxSide`; a smaller
// picture is returned as it is.
PixelBuffer shrunk(const PixelBuffer& picture, int maxSide);

}  // namespace vx::ImageThumbnail
