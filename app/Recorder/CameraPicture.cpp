#include "app/Recorder/CameraPicture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vx::CameraPicture {

PixelBuffer mirroredFill(const PixelBuffer& source, int width, int height) {
  if (!source.isValid() || width < 1 || height < 1) return {};
  // The centred part of the source with the output's aspect.
  double cropW = source.width, cropH = source.height;
  if (static_cast<double>(source.width) * height > static_cast<double>(source.height) * width) {
    cropW = static_cast<double>(source.height) * width / height;
  } else {
    cropH = static_cast<double>(source.width) * height / width;
  }
  const double left = (source.width - cropW) / 2, top = (source.height - cropH) / 2;
  // The source columns and rows each output column and row averages: [begin, end).
  auto spans = [](int count, double origin, double extent, int limit) {
    std::vector<std::pair<int, int>> result(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      int begin = static_cast<int>(origin + extent * i / count);
      int end = static_cast<int>(origin + extent * (i + 1) / count);
      begin = std::clamp(begin, 0, limit - 1);
      end = std::clamp(std::max(end, begin + 1), begin + 1, limit);
      result[static_cast<std::size_t>(i)] = {begin, end};
    }
    return result;
  };
  const auto columns = spans(width, left, cropW, source.width);
  const auto rows = spans(height, top, cropH, source.height);

  PixelBuffer out = PixelBuffer::make(width, height);
  for (int y = 0; y < height; ++y) {
    const auto [rowBegin, rowEnd] = rows[static_cast<std::size_t>(y)];
    std::uint8_t* dst = out.bytes.data() + static_cast<std::size_t>(y) * out.bytesPerRow;
    for (int x = 0; x < width; ++x) {
      // Mirrored: the output's left edge shows the source's right edge.
      const auto [colBegin, colEnd] = columns[static_cast<std::size_t>(width - 1 - x)];
      std::uint32_t b = 0, g = 0, r = 0, a = 0;
      for (int sy = rowBegin; sy < rowEnd; ++sy) {
        const std::uint8_t* src = source.bytes.data() + static_cast<std::size_t>(sy) * source.bytesPerRow;
        for (int sx = colBegin; sx < colEnd; ++sx) {
          const std::uint8_t* p = src + sx * 4;
          b += p[0];
          g += p[1];
          r += p[2];
          a += p[3];
        }
      }
      const std::uint32_t n = static_cast<std::uint32_t>((rowEnd - rowBegin) * (colEnd - colBegin));
      std::uint8_t* q = dst + x * 4;
      q[0] = static_cast<std::uint8_t>((b + n / 2) / n);
      q[1] = static_cast<std::uint8_t>((g + n / 2) / n);
      q[2] = static_cast<std::uint8_t>((r + n / 2) / n);
      q[3] = static_cast<std::uint8_t>((a + n / 2) / n);
    }
  }
  return out;
}

}  // namespace vx::CameraPicture
