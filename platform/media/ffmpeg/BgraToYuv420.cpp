#include "platform/media/ffmpeg/BgraToYuv420.h"

#include <cstddef>

namespace vx::ffmpeg {

namespace {

// BT.709 weights scaled to limited range (219 levels of luma, 224 of chroma out of 255) in 15-bit
// fixed point; the loops below are plain enough for the compiler to vectorise.
constexpr int kShift = 15;
constexpr int kYR = 5983, kYG = 20127, kYB = 2032;
constexpr int kUR = -3298, kUG = -11094, kUB = 14392;
constexpr int kVR = 14392, kVG = -13073, kVB = -1320;

void lumaRow(const std::uint8_t* s, std::uint8_t* d, int width) {
  constexpr int offset = (16 << kShift) + (1 << (kShift - 1));
  for (int x = 0; x < width; ++x) {
    const int b = s[4 * x], g = s[4 * x + 1], r = s[4 * x + 2];
    d[x] = static_cast<std::uint8_t>((kYR * r + kYG * g + kYB * b + offset) >> kShift);
  }
}

// Chroma from the sums of 2x2 pixels, hence two more bits of shift.
void chromaRow(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* du, std::uint8_t* dv,
               int halfWidth) {
  constexpr int shift = kShift + 2;
  constexpr int offset = (128 << shift) + (1 << (shift - 1));
  for (int x = 0; x < halfWidth; ++x) {
    const int b = s0[8 * x] + s0[8 * x + 4] + s1[8 * x] + s1[8 * x + 4];
    const int g = s0[8 * x + 1] + s0[8 * x + 5] + s1[8 * x + 1] + s1[8 * x + 5];
    const int r = s0[8 * x + 2] + s0[8 * x + 6] + s1[8 * x + 2] + s1[8 * x + 6];
    du[x] = static_cast<std::uint8_t>((kUR * r + kUG * g + kUB * b + offset) >> shift);
    dv[x] = static_cast<std::uint8_t>((kVR * r + kVG * g + kVB * b + offset) >> shift);
  }
}

}  // namespace

void convertBgraToYuv420(const std::uint8_t* bgra, int bytesPerRow, int width, int height, PlaneOut y,
                         PlaneOut u, PlaneOut v) {
  for (int row = 0; row < height; row += 2) {
    const std::uint8_t* s0 = bgra + static_cast<std::ptrdiff_t>(row) * bytesPerRow;
    const std::uint8_t* s1 = s0 + bytesPerRow;
    lumaRow(s0, y.data + static_cast<std::ptrdiff_t>(row) * y.bytesPerRow, width);
    lumaRow(s1, y.data + static_cast<std::ptrdiff_t>(row + 1) * y.bytesPerRow, width);
    const std::ptrdiff_t half = row / 2;
    chromaRow(s0, s1, u.data + half * u.bytesPerRow, v.data + half * v.bytesPerRow, width / 2);
  }
}

}  // namespace vx::ffmpeg
