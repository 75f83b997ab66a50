#pragma once
// A picture already in an encoder's own memory layout: BT.709 limited-range Y'CbCr in three
// planes, so that the writer hands it to the encoder without converting it.

#include <array>
#include <cstdint>
#include <vector>

namespace vx {

struct PlanarPicture {
  enum class Format {
    // 8-bit, chroma at half width and half height (H.264, HEVC).
    yuv420p8,
    // 10-bit in 16-bit little-endian words, chroma at half width (ProRes 422).
    yuv422p10,
  };

  Format format = Format::yuv420p8;
  int width = 0;
  int height = 0;
  // Y, Cb, Cr: rows of each plane, `bytesPerRow` apart.
  std::array<int, 3> bytesPerRow{};
  std::array<std::vector<std::uint8_t>, 3> planes;

  static int bytesPerSample(Format f) { return f == Format::yuv420p8 ? 1 : 2; }
  static int chromaWidth(Format, int width) { return (width + 1) / 2; }
  static int chromaHeight(Format f, int height) { return f == Format::yuv420p8 ? (height + 1) / 2 : height; }

  int planeWidth(int plane) const { return plane == 0 ? width : chromaWidth(format, width); }
  int planeHeight(int plane) const { return plane == 0 ? height : chromaHeight(format, height); }

  // Planes of tightly packed rows, contents unset; rows may be padded to `rowAlignment` bytes.
  static PlanarPicture make(Format format, int width, int height, int rowAlignment = 1) {
    PlanarPicture p;
    p.format = format;
    p.width = width;
    p.height = height;
    for (int i = 0; i < 3; ++i) {
      const int row = p.planeWidth(i) * bytesPerSample(format);
      p.bytesPerRow[i] = (row + rowAlignment - 1) / rowAlignment * rowAlignment;
      p.planes[i].resize(static_cast<std::size_t>(p.bytesPerRow[i]) *
                         static_cast<std::size_t>(p.planeHeight(i)));
    }
    return p;
  }

  bool isValid() const {
    if (width <= 0 || height <= 0) return false;
    for (int i = 0; i < 3; ++i) {
      if (bytesPerRow[i] < planeWidth(i) * bytesPerSample(format)) return false;
      if (planes[i].size() <
          static_cast<std::size_t>(bytesPerRow[i]) * static_cast<std::size_t>(planeHeight(i)))
        return false;
    }
    return true;
  }
  bool operator==(const PlanarPicture&) const = default;
};

}  // namespace vx
