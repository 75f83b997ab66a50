#pragma once
// One picture in 32-bit BGRA (blue, green, red, alpha bytes), rows top to bottom.

#include <cstdint>
#include <vector>

namespace vx {

struct PixelBuffer {
  int width = 0;
  int height = 0;
  // At least width × 4.
  int bytesPerRow = 0;
  std::vector<std::uint8_t> bytes;

  static PixelBuffer make(int width, int height) {
    return {
        width, height, width * 4,
        std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)};
  }
  bool isValid() const {
    return width > 0 && height > 0 && bytesPerRow >= width * 4 &&
           bytes.size() >= static_cast<std::size_t>(bytesPerRow) * static_cast<std::size_t>(height);
  }
  bool operator==(const PixelBuffer&) const = default;
};

}  // namespace vx
