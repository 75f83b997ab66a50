#include "platform/vision/tesseract/ScreenTextPicture.h"

#include <algorithm>
#include <cstddef>

namespace vx::tesseract_backend {

GreyPicture screenTextPicture(const PixelBuffer& picture, int top, int bottom) {
  GreyPicture grey;
  if (!picture.isValid()) return grey;
  top = std::clamp(top, 0, picture.height);
  bottom = std::clamp(bottom, top, picture.height);
  const int w = picture.width;
  const int h = bottom - top;
  if (h == 0) return grey;
  grey.width = w;
  grey.height = h;
  grey.pixels.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = picture.bytes.data() + static_cast<std::size_t>(top + y) * picture.bytesPerRow;
    std::uint8_t* out = grey.pixels.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x, row += 4) {
      // Rec. 709 luma in 16.16 fixed point: blue, green, red bytes.
      out[x] = static_cast<std::uint8_t>((4732u * row[0] + 46871u * row[1] + 13933u * row[2] + 32768u) >> 16);
    }
  }

  // Summed-area table, one row and column of zeros in front.
  const std::size_t stride = static_cast<std::size_t>(w) + 1;
  std::vector<std::uint64_t> sums(stride * (static_cast<std::size_t>(h) + 1), 0);
  for (int y = 0; y < h; ++y) {
    std::uint64_t rowSum = 0;
    for (int x = 0; x < w; ++x) {
      rowSum += grey.pixels[static_cast<std::size_t>(y) * w + x];
      sums[(y + 1) * stride + x + 1] = sums[y * stride + x + 1] + rowSum;
    }
  }
  std::vector<std::uint8_t> out = grey.pixels;
  for (int y = 0; y < h; ++y) {
    const int y0 = std::max(0, y - kInversionRadius), y1 = std::min(h, y + kInversionRadius + 1);
    for (int x = 0; x < w; ++x) {
      const int x0 = std::max(0, x - kInversionRadius), x1 = std::min(w, x + kInversionRadius + 1);
      const std::uint64_t sum =
          sums[y1 * stride + x1] - sums[y0 * stride + x1] - sums[y1 * stride + x0] + sums[y0 * stride + x0];
      const std::uint64_t area = static_cast<std::uint64_t>(x1 - x0) * static_cast<std::uint64_t>(y1 - y0);
      if (sum < 128 * area) {
        std::uint8_t& p = out[static_cast<std::size_t>(y) * w + x];
        p = static_cast<std::uint8_t>(255 - p);
      }
    }
  }
  grey.pixels = std::move(out);
  return grey;
}

}  // namespace vx::tesseract_backend
