#pragma once
// Movies made from pictures drawn by a test: the frames are piped raw into the ffmpeg tool, which
// encodes them with libx264 into a QuickTime movie, independent of the code under test.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "platform/media/PixelBuffer.h"
#include "tests/support/MovieProbe.h"

namespace vx::testing {

struct PictureMovie {
  int width = 320;
  int height = 240;
  int fps = 10;
  int frames = 10;
  // Frames from one key frame to the next.
  int keyInterval = 10;
};

// Frame `n` of the movie; it must be width × height.
using FrameDrawer = std::function<PixelBuffer(int n)>;

// True when ffmpeg took every frame and made `output`.
inline bool writePictureMovie(const std::filesystem::path& output, const PictureMovie& movie,
                              const FrameDrawer& draw) {
  const std::string command = fmt::format(
      "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra -s {}x{} -r {} -i - -c:v libx264 -preset "
      "ultrafast "
      "-crf 18 -g {} -pix_fmt yuv420p {} 2>/dev/null",
      movie.width, movie.height, movie.fps, movie.keyInterval, quoted(output));
  FILE* pipe = popen(command.c_str(), "w");
  if (!pipe) return false;
  bool written = true;
  for (int n = 0; n < movie.frames && written; ++n) {
    const PixelBuffer frame = draw(n);
    if (frame.width != movie.width || frame.height != movie.height) {
      written = false;
      break;
    }
    for (int y = 0; y < frame.height && written; ++y) {
      const auto* row = frame.bytes.data() + static_cast<std::size_t>(y) * frame.bytesPerRow;
      written = std::fwrite(row, 4, static_cast<std::size_t>(frame.width), pipe) ==
                static_cast<std::size_t>(frame.width);
    }
  }
  const bool closed = pclose(pipe) == 0;
  return written && closed && std::filesystem::exists(output) && std::filesystem::file_size(output) > 0;
}

}  // namespace vx::testing
