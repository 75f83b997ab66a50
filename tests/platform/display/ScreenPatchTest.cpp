#include "platform/display/ScreenPatch.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vx::ScreenPatchTests {
namespace {

// 0xAARRGGBB into a buffer's pixel.
void put(PixelBuffer& buffer, int x, int y, std::uint32_t colour) {
  std::uint8_t* p = buffer.bytes.data() + static_cast<std::ptrdiff_t>(y) * buffer.bytesPerRow + x * 4;
  p[0] = std::uint8_t(colour), p[1] = std::uint8_t(colour >> 8), p[2] = std::uint8_t(colour >> 16);
  p[3] = std::uint8_t(colour >> 24);
}

void fill(PixelBuffer& buffer, int x, int y, int width, int height, std::uint32_t colour) {
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column) put(buffer, column, row, colour);
}

constexpr std::uint32_t kDesktop = 0xffd8d8d8;
constexpr std::uint32_t kBar = 0xff202024;
constexpr std::uint32_t kText = 0xfff0f0f0;

// A bar of 60 × 20 with rounded (transparent) corners and two words of "text": the recording row,
// or the countdown row with its words elsewhere.
PixelBuffer bar(bool recordingRow) {
  PixelBuffer drawn = PixelBuffer::make(60, 20);
  fill(drawn, 0, 0, 60, 20, kBar);
  for (const auto& [x, y] : {std::pair{0, 0}, {59, 0}, {0, 19}, {59, 19}}) put(drawn, x, y, 0x00000000);
  if (recordingRow) {
    fill(drawn, 6, 6, 14, 8, kText);
    fill(drawn, 30, 6, 20, 8, kText);
  } else {
    fill(drawn, 4, 4, 8, 12, kText);
    fill(drawn, 22, 12, 30, 4, kText);
  }
  return drawn;
}

// The desktop with the bar drawn at 100, 50.
PixelBuffer screen(const PixelBuffer& drawn, int shade = 0) {
  PixelBuffer picture = PixelBuffer::make(320, 120);
  fill(picture, 0, 0, 320, 120, kDesktop);
  for (int y = 0; y < drawn.height; ++y)
    for (int x = 0; x < drawn.width; ++x) {
      const std::uint8_t* p = drawn.bytes.data() + static_cast<std::ptrdiff_t>(y) * drawn.bytesPerRow + x * 4;
      if (p[3] != 255) continue;
      put(picture, 100 + x, 50 + y,
          0xff000000 | std::uint32_t(std::min(255, p[2] + shade)) << 16 |
              std::uint32_t(std::min(255, p[1] + shade)) << 8 | std::uint32_t(std::min(255, p[0] + shade)));
    }
  return picture;
}

// A picture shows a window's drawing where most of its marks (what stands apart from its own
// background) are there; its background alone, the desktop or a few marks prove nothing.
TEST(ScreenPatch, APictureShowsAPatchWhereItsMarksAreThere) {
  const auto recording = std::make_shared<const PixelBuffer>(bar(true));
  const PixelBuffer countdown = bar(false);
  PixelBuffer plainBar = PixelBuffer::make(60, 20);
  fill(plainBar, 0, 0, 60, 20, kBar);
  PixelBuffer pulsing = screen(*recording);
  fill(pulsing, 106, 56, 4, 8, kBar);  // a small part of the row changed since it was drawn
  const struct {
    const char* what;
    PixelBuffer picture;
    ScreenPatch patch;
    PatchLook look;
  } cases[] = {
      {"the recording row", screen(*recording), {100, 50, recording}, PatchLook::shown},
      {"the recording row, a little lighter", screen(*recording, 12), {100, 50, recording}, PatchLook::shown},
      {"the recording row, a small part changed", pulsing, {100, 50, recording}, PatchLook::shown},
      {"the countdown row still", screen(countdown), {100, 50, recording}, PatchLook::notShown},
      {"the bar not there yet", screen(PixelBuffer::make(1, 1)), {100, 50, recording}, PatchLook::notShown},
      {"a plain patch",
       screen(countdown),
       {100, 50, std::make_shared<const PixelBuffer>(plainBar)},
       PatchLook::unknown},
      {"off the picture", screen(countdown), {400, 50, recording}, PatchLook::unknown},
      {"mostly off the picture", screen(countdown), {318, 50, recording}, PatchLook::unknown},
      {"no drawing", screen(countdown), {100, 50, nullptr}, PatchLook::unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(patchLook(c.picture, c.patch), c.look) << c.what;
}

}  // namespace
}  // namespace vx::ScreenPatchTests
