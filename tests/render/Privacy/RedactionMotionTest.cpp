#include "render/Privacy/RedactionMotion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace vx {
namespace redaction_motion_tests {

using RedactionScanner::PictureShift;
using RedactionScanner::Motion::LumaPlane;
using RedactionScanner::Motion::shiftAround;

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// A grey picture with a blocky pattern that no small shift of it reproduces, the pattern taken at
// (x - dx, y - dy): the picture moved by (dx, dy), with paper where nothing came in.
PixelBuffer pattern(int dx = 0, int dy = 0, std::uint32_t seed = 1) {
  PixelBuffer p = PixelBuffer::make(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int sx = x - dx;
      const int sy = y - dy;
      std::uint8_t grey = 240;
      if (sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight) {
        std::uint32_t v = (static_cast<std::uint32_t>(sx / 3) * 73856093u) ^
                          (static_cast<std::uint32_t>(sy / 3) * 19349663u) ^ (seed * 83492791u);
        v ^= v >> 13;
        v *= 0x5bd1e995u;
        v ^= v >> 15;
        grey = static_cast<std::uint8_t>(v & 0xff);
      }
      std::uint8_t* px = p.bytes.data() + static_cast<std::size_t>(y) * p.bytesPerRow + x * 4;
      px[0] = px[1] = px[2] = grey;
      px[3] = 255;
    }
  }
  return p;
}

// `into` with the rows from..to (exclusive) taken from `from`.
PixelBuffer withRows(PixelBuffer into, const PixelBuffer& from, int first, int last) {
  for (int y = first; y < last; ++y)
    std::copy_n(from.bytes.data() + static_cast<std::size_t>(y) * from.bytesPerRow, from.bytesPerRow,
                into.bytes.data() + static_cast<std::size_t>(y) * into.bytesPerRow);
  return into;
}

// `p` with the rectangle painted flat paper.
PixelBuffer blanked(PixelBuffer p, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int c = 0; c < 3; ++c) p.bytes[static_cast<std::size_t>(y) * p.bytesPerRow + x * 4 + c] = 240;
  return p;
}

// `into` with the rectangle taken from `from`, each pixel `noise` lighter or darker in a checker
// pattern (the encoder's noise on still pixels while a neighbour moves).
PixelBuffer withNoisyBlock(PixelBuffer into, const PixelBuffer& from, int x0, int y0, int x1, int y1,
                           int noise = 4) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int c = 0; c < 3; ++c) {
        const std::size_t i = static_cast<std::size_t>(y) * from.bytesPerRow + x * 4 + c;
        const int change = (x + y) % 2 ? noise : -noise;
        into.bytes[i] = static_cast<std::uint8_t>(std::clamp(from.bytes[i] + change, 0, 255));
      }
  return into;
}

TEST(RedactionMotion, TellsHowThePictureAroundATextMoved) {
  // A text's box in the middle of the frame: 80 by 10 pixels at (120, 95).
  const NormalizedRect box{120.0 / kWidth, 95.0 / kHeight, 80.0 / kWidth, 10.0 / kHeight};
  const PixelBuffer still = pattern();
  struct Case {
    const char* name;
    PixelBuffer after;
    std::optional<PictureShift> shift;  // in pixels
  };
  const Case cases[] = {
      {"nothing moved", still, PictureShift{}},
      {"a page scrolled up", pattern(0, -13), PictureShift{0, -13}},
      {"a window dragged right, a little down", pattern(9, 2), PictureShift{9, 2}},
      {"a page scrolled down far", pattern(0, 41), PictureShift{0, 41}},
      {"the text's own rows stood still while the rows above moved",
       withRows(pattern(0, -13), still, 80, kHeight), PictureShift{}},
      {"the text left while the page around it scrolled", blanked(pattern(0, -13), 110, 70, 210, 95),
       PictureShift{0, -13}},
      {"something else came in its place", pattern(0, 0, 7), std::nullopt},
      {"a page scrolled, a little noisy", withNoisyBlock(pattern(), pattern(0, -13), 0, 0, kWidth, kHeight),
       PictureShift{0, -13}},
  };
  const LumaPlane before(still);
  for (const Case& c : cases) {
    const auto shift = shiftAround(before, LumaPlane(c.after), box);
    ASSERT_EQ(shift.has_value(), c.shift.has_value()) << c.name;
    if (!shift) continue;
    EXPECT_NEAR(shift->dx * kWidth, c.shift->dx, 1e-9) << c.name;
    EXPECT_NEAR(shift->dy * kHeight, c.shift->dy, 1e-9) << c.name;
  }
  EXPECT_FALSE(shiftAround(before, LumaPlane(PixelBuffer::make(10, 10)), box)) << "frames of other sizes";
}

// A terminal line that stands still while a page beside it scrolls, its pixels changed a little by
// the encoder: the move is not the line's, wherever the page lies and however much of the line's
// neighbourhood it fills.
TEST(RedactionMotion, ATextBesideAScrollingPageStaysPut) {
  const NormalizedRect box{120.0 / kWidth, 95.0 / kHeight, 80.0 / kWidth, 10.0 / kHeight};
  const PixelBuffer line = pattern(0, 0, 9);
  struct Case {
    const char* name;
    int x0, y0, x1, y1;  // the still window, holding the line
  };
  const Case cases[] = {
      {"the line alone in the page", 120, 95, 200, 105},
      {"a strip of terminal rows across the page", 0, 90, kWidth, 110},
      {"a terminal window beside the page", 115, 0, kWidth, kHeight},
      {"a terminal window, the page's edge close to the line", 0, 0, 205, kHeight},
  };
  for (const Case& c : cases) {
    const PixelBuffer before = withNoisyBlock(pattern(), line, c.x0, c.y0, c.x1, c.y1, 2);
    const PixelBuffer after = withNoisyBlock(pattern(0, -13), line, c.x0, c.y0, c.x1, c.y1, -2);
    const auto shift = shiftAround(LumaPlane(before), LumaPlane(after), box);
    ASSERT_TRUE(shift) << c.name;
    EXPECT_TRUE(shift->isNone()) << c.name << ": " << shift->dx * kWidth << ", " << shift->dy * kHeight;
  }
}

}  // namespace redaction_motion_tests
}  // namespace vx
