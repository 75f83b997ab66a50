#pragma once
// Comparisons of frames drawn as 4:2:0 planes, for the tests that hold a CPU path to the GPU
// program it stands in for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/PlanarPicture.h"
#include "render/GPU/PassBounds.h"

namespace vx::testing {

// The largest difference between the codes of two frames' planes, and how many codes differ.
inline std::pair<int, int> codeDifference(const PlanarPicture& a, const PlanarPicture& b) {
  int worst = 0, differing = 0;
  for (int p = 0; p < 3; ++p) {
    for (int y = 0; y < a.planeHeight(p); ++y) {
      for (int x = 0; x < a.planeWidth(p); ++x) {
        const int d = std::abs(int(a.planes[p][static_cast<std::size_t>(y) * a.bytesPerRow[p] + x]) -
                               int(b.planes[p][static_cast<std::size_t>(y) * b.bytesPerRow[p] + x]));
        worst = std::max(worst, d);
        differing += d > 0;
      }
    }
  }
  return {worst, differing};
}

// The same for frames of 10-bit codes in 16-bit little-endian words.
inline std::pair<int, int> codeDifference10(const PlanarPicture& a, const PlanarPicture& b) {
  const auto at = [](const PlanarPicture& f, int p, int x, int y) {
    const std::uint8_t* word = f.planes[p].data() + static_cast<std::size_t>(y) * f.bytesPerRow[p] + 2 * x;
    return int(word[0]) | int(word[1]) << 8;
  };
  int worst = 0, differing = 0;
  for (int p = 0; p < 3; ++p) {
    for (int y = 0; y < a.planeHeight(p); ++y) {
      for (int x = 0; x < a.planeWidth(p); ++x) {
        const int d = std::abs(at(a, p, x, y) - at(b, p, x, y));
        worst = std::max(worst, d);
        differing += d > 0;
      }
    }
  }
  return {worst, differing};
}

// Whether the frame's luma over `area` is `luma` (the area's own rows, drawn alone), code for code.
inline void expectLumaOver(const PlanarPicture& frame, const PixelArea& area,
                           const std::vector<std::uint8_t>& luma) {
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      const std::size_t at = static_cast<std::size_t>(area.y + y) * frame.bytesPerRow[0] + area.x + x;
      ASSERT_EQ(frame.planes[0][at], luma[static_cast<std::size_t>(y) * area.width + x]) << x << ", " << y;
    }
  }
}

// A table case's name as a test name: its letters and digits.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
}

}  // namespace vx::testing
