#include "platform/display/ScreenPatch.h"

#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace vx {
namespace {

// A mark differs from the patch's background by more than this (the three channels' differences
// added); a picture's pixel matches a mark within the smaller one (what a desktop's own colour
// handling may change).
constexpr int kMarkDistance = 96;
constexpr int kMatchDistance = 48;
// Fewer marks on the picture than this tell nothing.
constexpr int kFewestMarks = 24;
// The share of the marks a picture shows for the patch to be shown: a small part of a window may
// change between its drawing and the picture (a pulsing light, a clock).
constexpr double kShownShare = 0.8;

const std::uint8_t* pixel(const PixelBuffer& buffer, int x, int y) {
  return buffer.bytes.data() + static_cast<std::ptrdiff_t>(y) * buffer.bytesPerRow + x * 4;
}

int distance(const std::uint8_t* a, const std::uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

std::uint32_t word(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
}

}  // namespace

PatchLook patchLook(const PixelBuffer& picture, const ScreenPatch& patch) {
  if (!patch.pixels || !patch.pixels->isValid() || !picture.isValid()) return PatchLook::unknown;
  const PixelBuffer& drawn = *patch.pixels;
  std::unordered_map<std::uint32_t, int> counts;
  for (int y = 0; y < drawn.height; ++y)
    for (int x = 0; x < drawn.width; ++x)
      if (const std::uint8_t* p = pixel(drawn, x, y); p[3] == 255) ++counts[word(p)];
  if (counts.empty()) return PatchLook::unknown;
  std::uint32_t background = 0;
  int most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most) most = count, background = colour;
  const std::uint8_t ground[3] = {std::uint8_t(background), std::uint8_t(background >> 8),
                                  std::uint8_t(background >> 16)};

  int marks = 0;
  int matched = 0;
  for (int y = 0; y < drawn.height; ++y) {
    const int py = patch.y + y;
    if (py < 0 || py >= picture.height) continue;
    for (int x = 0; x < drawn.width; ++x) {
      const int px = patch.x + x;
      if (px < 0 || px >= picture.width) continue;
      const std::uint8_t* p = pixel(drawn, x, y);
      if (p[3] != 255 || distance(p, ground) <= kMarkDistance) continue;
      ++marks;
      matched += distance(p, pixel(picture, px, py)) <= kMatchDistance;
    }
  }
  if (marks < kFewestMarks) return PatchLook::unknown;
  return matched >= kShownShare * marks ? PatchLook::shown : PatchLook::notShown;
}

}  // namespace vx
