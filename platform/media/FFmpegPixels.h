#pragma once
// Converting pictures into a PixelBuffer with swscale, for every backend that does (the media
// backend, the camera's frame decoder). The converters write whole runs of 16 BGRA pixels: a row
// whose width is no whole number of runs is overrun by up to 12 pixels, into the next row or past
// the picture's end. Such a picture is converted into rows padded to whole runs and copied out.
// Included only from .cpp files.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/media/PixelBuffer.h"

namespace vx::ffmpeg {

// One run of the converters, in bytes.
inline constexpr std::size_t kConverterRunBytes = 64;

// Whether the converters may write into `picture` directly: each row has room for its last run.
inline bool convertsInPlace(const PixelBuffer& picture) {
  const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
  const std::size_t written = (row + kConverterRunBytes - 1) / kConverterRunBytes * kConverterRunBytes;
  const std::size_t bytesPerRow = static_cast<std::size_t>(picture.bytesPerRow);
  return picture.height > 0 && bytesPerRow >= written &&
         picture.bytes.size() >= bytesPerRow * static_cast<std::size_t>(picture.height - 1) + written;
}

// Runs `convert(bytes, bytesPerRow, size)` for a valid `picture`, straight into its bytes where it
// may, otherwise into `scratch` (kept by the caller for the next picture) whose rows are then
// copied into the picture. Returns what `convert` returns.
template <class Convert>
auto convertInto(PixelBuffer& picture, std::vector<std::uint8_t>& scratch, Convert&& convert) {
  if (convertsInPlace(picture))
    return convert(picture.bytes.data(), picture.bytesPerRow, picture.bytes.size());
  const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
  const std::size_t stride = (row + kConverterRunBytes - 1) / kConverterRunBytes * kConverterRunBytes;
  const auto height = static_cast<std::size_t>(picture.height);
  scratch.resize(stride * height);
  auto result = convert(scratch.data(), static_cast<int>(stride), scratch.size());
  for (std::size_t y = 0; y < height; ++y)
    std::memcpy(picture.bytes.data() + y * static_cast<std::size_t>(picture.bytesPerRow),
                scratch.data() + y * stride, row);
  return result;
}

}  // namespace vx::ffmpeg
