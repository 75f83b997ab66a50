#pragma once
// Movies made with the ffmpeg tool for tests that read them back, and the numbers their pictures
// carry: every frame of a counting movie is one flat grey whose level tells the frame's number.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "platform/media/PixelBuffer.h"
#include "tests/support/MovieProbe.h"

namespace vx::testing {

struct CountingMovie {
  int width = 160;
  int height = 90;
  int fps = 30;
  double seconds = 2;
  // Frames from one key frame to the next.
  int keyInterval = 30;
  // More options for the encoding run ("-metadata:s:v:0 rotate=90").
  std::string extra{};
};

// Grey steps per frame number, in the limited-range luma the movie stores.
constexpr int kLumaPerFrame = 3;

// Runs ffmpeg quietly; true when it made `output`.
inline bool runFFmpeg(const std::string& arguments, const std::filesystem::path& output) {
  runCommand("ffmpeg -nostdin -v error -y " + arguments + " " + quoted(output) + " 2>&1");
  return std::filesystem::exists(output) && std::filesystem::file_size(output) > 0;
}

inline bool makeCountingMovie(const std::filesystem::path& output, const CountingMovie& movie = {}) {
  return runFFmpeg(
      fmt::format("-f lavfi -i \"color=c=black:s={}x{}:r={}:d={},geq=lum='16+{}*N':cb=128:cr=128\" "
                  "-c:v libx264 -preset ultrafast -qp 4 -g {} -sc_threshold 0 -pix_fmt yuv420p {}",
                  movie.width, movie.height, movie.fps, movie.seconds, kLumaPerFrame, movie.keyInterval,
                  movie.extra),
      output);
}

// The frame number a counting movie's picture shows, from its mean grey.
inline int frameNumber(const PixelBuffer& picture) {
  double sum = 0;
  long count = 0;
  for (int y = 0; y < picture.height; y += 2) {
    const std::uint8_t* row = picture.bytes.data() + static_cast<std::size_t>(y) * picture.bytesPerRow;
    for (int x = 0; x < picture.width; x += 2) {
      sum += row[x * 4 + 1];
      ++count;
    }
  }
  // Limited-range luma in, full-range green out: 255 / 219 levels per luma step.
  return static_cast<int>(std::lround(sum / count / (kLumaPerFrame * 255.0 / 219.0)));
}

// The grey level of the pixel at (x, y) of a BGRA picture.
inline int greyAt(const PixelBuffer& picture, int x, int y) {
  return picture
      .bytes[static_cast<std::size_t>(y) * picture.bytesPerRow + static_cast<std::size_t>(x) * 4 + 1];
}

}  // namespace vx::testing
