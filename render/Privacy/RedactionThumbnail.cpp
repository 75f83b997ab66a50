#include "render/Privacy/RedactionThumbnail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vx::RedactionScanner {

std::optional<Thumbnail> Thumbnail::make(const PixelBuffer& frame) {
  if (!frame.isValid()) return std::nullopt;
  Thumbnail out;
  for (int row = 0; row < kRows; ++row) {
    const int y0 = row * frame.height / kRows;
    const int y1 = std::max(y0 + 1, (row + 1) * frame.height / kRows);
    for (int column = 0; column < kColumns; ++column) {
      const int x0 = column * frame.width / kColumns;
      const int x1 = std::max(x0 + 1, (column + 1) * frame.width / kColumns);
      std::uint64_t blue = 0, green = 0, red = 0;
      for (int y = y0; y < std::min(y1, frame.height); ++y) {
        const std::uint8_t* p = frame.bytes.data() + static_cast<std::size_t>(y) * frame.bytesPerRow + x0 * 4;
        for (int x = x0; x < std::min(x1, frame.width); ++x, p += 4) {
          blue += p[0];
          green += p[1];
          red += p[2];
        }
      }
      const float count =
          static_cast<float>((std::min(y1, frame.height) - y0) * (std::min(x1, frame.width) - x0));
      out.luma[static_cast<std::size_t>(row * kColumns + column)] =
          (0.2126f * static_cast<float>(red) + 0.7152f * static_cast<float>(green) +
           0.0722f * static_cast<float>(blue)) /
          std::max(count, 1.0f);
    }
  }
  return out;
}

std::optional<Band> Thumbnail::changedRows(const Thumbnail& earlier, float threshold) const {
  int first = -1, last = -1;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const auto i = static_cast<std::size_t>(row * kColumns + column);
      if (std::abs(luma[i] - earlier.luma[i]) > threshold) {
        if (first < 0) first = row;
        last = row;
        break;
      }
    }
  }
  if (first < 0) return std::nullopt;
  return Band{std::max(0.0, static_cast<double>(first - kBandMargin) / kRows),
              std::min(1.0, static_cast<double>(last + 1 + kBandMargin) / kRows)};
}

}  // namespace vx::RedactionScanner
