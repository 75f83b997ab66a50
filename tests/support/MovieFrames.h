#pragma once
// Frames of a recorded movie read back by their number with the ffmpeg tool, as BGRA pictures, and
// the text the tesseract tool reads on a panel of ours in one (both independent of the code under
// test): what a recording's first frames show.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/Util/RectF.h"
#include "platform/media/PixelBuffer.h"
#include "support/MovieProbe.h"

namespace vx::testing {

// Frame `index` of `movie` (from 0), or the part `box` of it drawn `scale` times as large (ffmpeg's
// bicubic scaling); absent when it cannot be read.
inline std::optional<PixelBuffer> movieFrame(const std::filesystem::path& movie, int index,
                                             std::optional<RectF> box = std::nullopt, int scale = 1) {
  const auto probed = probeMovie(movie);
  if (!probed || !probed->video()) return std::nullopt;
  const RectF part =
      box.value_or(RectF{0, 0, double(probed->video()->width), double(probed->video()->height)});
  const int width = int(part.width) * scale, height = int(part.height) * scale;
  const std::filesystem::path raw = movie.parent_path() / "frame.bgra";
  runCommand("ffmpeg -nostdin -v error -y -i " + quoted(movie) + " -vf 'select=eq(n\\," +
             std::to_string(index) + "),crop=" + std::to_string(int(part.width)) + ":" +
             std::to_string(int(part.height)) + ":" + std::to_string(int(part.x)) + ":" +
             std::to_string(int(part.y)) + ",scale=" + std::to_string(width) + ":" + std::to_string(height) +
             ":flags=bicubic' -frames:v 1 -f rawvideo -pix_fmt bgra " + quoted(raw) + " 2>/dev/null");
  std::ifstream in(raw, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (width <= 0 || height <= 0 || bytes.size() != static_cast<std::size_t>(width) * height * 4)
    return std::nullopt;
  PixelBuffer picture = PixelBuffer::make(width, height);
  for (int y = 0; y < height; ++y)
    std::memcpy(picture.bytes.data() + static_cast<std::size_t>(y) * picture.bytesPerRow,
                bytes.data() + static_cast<std::size_t>(y) * width * 4, static_cast<std::size_t>(width) * 4);
  return picture;
}

// The box around the dark pixels (luma below 40) of `picture` from row `fromY` down: where a dark
// panel of ours (the recorder bar) stands on a lighter screen; absent where there are none.
inline std::optional<RectF> darkBox(const PixelBuffer& picture, int fromY = 0) {
  int left = picture.width, top = picture.height, right = -1, bottom = -1;
  for (int y = std::max(fromY, 0); y < picture.height; ++y) {
    const std::uint8_t* row = picture.bytes.data() + static_cast<std::size_t>(y) * picture.bytesPerRow;
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = row + x * 4;
      if ((p[0] * 114 + p[1] * 587 + p[2] * 299) / 1000 >= 40) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  return RectF{double(left), double(top), double(right - left + 1), double(bottom - top + 1)};
}

// The text the tesseract tool reads in `box` of frame `index` of `movie` (with a margin of the
// picture around it), drawn three times as large (screen text at one pixel a point is small for it)
// and turned to black on white: light text on a dark panel, over a coloured screen, it read none.
inline std::string textInMovieFrame(const std::filesystem::path& movie, int index, const RectF& box) {
  constexpr int kMargin = 10;
  const std::filesystem::path picture = movie.parent_path() / "frame-text.png";
  runCommand(
      "ffmpeg -nostdin -v error -y -i " + quoted(movie) + " -vf 'select=eq(n\\," + std::to_string(index) +
      "),crop=" + std::to_string(int(box.width) + 2 * kMargin) + ":" +
      std::to_string(int(box.height) + 2 * kMargin) + ":" +
      std::to_string(std::max(0, int(box.x) - kMargin)) + ":" +
      std::to_string(std::max(0, int(box.y) - kMargin)) +
      ",scale=iw*3:ih*3:flags=bicubic,format=gray,negate,lutyuv=y=if(gt(val\\,128)\\,255\\,0)' -frames:v 1 " +
      quoted(picture) + " 2>/dev/null");
  return runCommand("tesseract " + quoted(picture) + " - --psm 11 2>/dev/null");
}

}  // namespace vx::testing
