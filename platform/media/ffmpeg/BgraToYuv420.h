#pragma once

#include <cstdint>

namespace vx::ffmpeg {

// One plane of the encoder's frame: where its first row starts and how far apart its rows are.
struct PlaneOut {
  std::uint8_t* data = nullptr;
  int bytesPerRow = 0;
};

// BGRA (full-range RGB) to 8-bit YUV 4:2:0 with the BT.709 matrix in limited range, the colour the
// movies are tagged with, at the same size: each chroma sample is the mean of its 2x2 pixels. Takes
// under half the processor time swscale's general scaler takes for the same picture and matches it
// within one level, except at sharp edges, which swscale's fast filter softens by a few levels and
// this keeps. Even sizes only; the caller keeps swscale for odd sizes and for scaling.
void convertBgraToYuv420(const std::uint8_t* bgra, int bytesPerRow, int width, int height, PlaneOut y,
                         PlaneOut u, PlaneOut v);

}  // namespace vx::ffmpeg
