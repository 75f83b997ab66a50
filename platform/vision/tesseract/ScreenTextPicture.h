#pragma once
// The picture the recogniser reads: one band of a screen picture in 8-bit grey, with light text on
// dark ground (terminals, dark panels) turned into dark text on light ground, which is the only
// kind the line finder sees.

#include <cstdint>
#include <vector>

#include "platform/media/PixelBuffer.h"

namespace vx::tesseract_backend {

struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // rows top to bottom, `width` bytes each

  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Rows [top, bottom) of `picture` (clamped to it); empty when no row is left. A pixel whose
// surroundings (kInversionRadius pixels each way) are darker than mid-grey on average is inverted.
GreyPicture screenTextPicture(const PixelBuffer& picture, int top, int bottom);

constexpr int kInversionRadius = 24;

}  // namespace vx::tesseract_backend
