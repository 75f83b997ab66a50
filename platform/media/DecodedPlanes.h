#pragma once
// A decoded picture as the decoder left it: 8-bit Y'CbCr with chroma at half width and half
// height, three planes read in place in the decoder's own memory (kept alive by `owner`), with
// the matrix and range the movie is tagged with. The renderer uploads these and converts them as
// it samples, instead of a BGRA copy converted on the CPU.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vx {

struct DecodedPlanes {
  enum class Matrix { bt601, bt709, bt2020 };

  int width = 0;
  int height = 0;
  Matrix matrix = Matrix::bt709;
  // Full range: 0…255 for every component; otherwise luma 16…235 and chroma 16…240.
  bool fullRange = false;
  // Y, Cb, Cr: the first row of each plane, rows `bytesPerRow` apart.
  std::array<const std::uint8_t*, 3> data{};
  std::array<int, 3> bytesPerRow{};
  // Holds the memory `data` points into.
  std::shared_ptr<const void> owner;

  int planeWidth(int plane) const { return plane == 0 ? width : (width + 1) / 2; }
  int planeHeight(int plane) const { return plane == 0 ? height : (height + 1) / 2; }
  // The bytes of one plane, its rows `bytesPerRow` apart (the last row only as long as it is).
  std::span<const std::uint8_t> plane(int i) const {
    const auto k = static_cast<std::size_t>(i);
    if (!data[k] || planeHeight(i) <= 0) return {};
    const std::size_t size = static_cast<std::size_t>(bytesPerRow[k]) * static_cast<std::size_t>(planeHeight(i) - 1) +
                             static_cast<std::size_t>(planeWidth(i));
    return {data[k], size};
  }
  bool isValid() const {
    if (width <= 0 || height <= 0 || !owner) return false;
    for (int i = 0; i < 3; ++i) {
      if (!data[static_cast<std::size_t>(i)] || bytesPerRow[static_cast<std::size_t>(i)] < planeWidth(i)) return false;
    }
    return true;
  }
};

}  // namespace vx
