#pragma once
// A one-channel picture of the person matte, in one of the formats the segmentation gives.

#include <cstdint>
#include <vector>

namespace vx {

struct MatteBuffer {
  enum class Format { oneComponent8, oneComponent32Float, oneComponent16Half, other };
  Format format = Format::oneComponent8;
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  std::vector<std::uint8_t> bytes;
  bool operator==(const MatteBuffer&) const = default;
};

}  // namespace vx
