// The direct BGRA to 4:2:0 converter against swscale set as the encoder sets it for other sizes:
// the same matrix, range and chroma siting, so a movie's colours do not depend on which one ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/media/ffmpeg/BgraToYuv420.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace vx::BgraToYuv420Tests {
namespace {

using ffmpeg::convertBgraToYuv420;
using ffmpeg::PlaneOut;

constexpr int kWidth = 96, kHeight = 54;
// Rows of the source and of the planes padded beyond the picture, as pooled buffers are.
constexpr int kSourceRow = kWidth * 4 + 40;

struct Planes {
  int bytesPerRow[3] = {kWidth + 24, kWidth / 2 + 8, kWidth / 2 + 8};
  std::vector<std::uint8_t> data[3] = {std::vector<std::uint8_t>(bytesPerRow[0] * kHeight, 0xEE),
                                       std::vector<std::uint8_t>(bytesPerRow[1] * kHeight / 2, 0xEE),
                                       std::vector<std::uint8_t>(bytesPerRow[2] * kHeight / 2, 0xEE)};
  int at(int plane, int x, int y) const { return data[plane][y * bytesPerRow[plane] + x]; }
};

using Painter = std::function<void(int x, int y, std::uint8_t* bgra)>;

std::vector<std::uint8_t> paint(const Painter& painter) {
  std::vector<std::uint8_t> bgra(kSourceRow * kHeight, 0x55);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) painter(x, y, &bgra[y * kSourceRow + 4 * x]);
  return bgra;
}

Planes direct(const std::vector<std::uint8_t>& bgra) {
  Planes p;
  convertBgraToYuv420(bgra.data(), kSourceRow, kWidth, kHeight, {p.data[0].data(), p.bytesPerRow[0]},
                      {p.data[1].data(), p.bytesPerRow[1]}, {p.data[2].data(), p.bytesPerRow[2]});
  return p;
}

Planes throughSwscale(const std::vector<std::uint8_t>& bgra) {
  SwsContext* c = sws_alloc_context();
  av_opt_set_int(c, "srcw", kWidth, 0);
  av_opt_set_int(c, "srch", kHeight, 0);
  av_opt_set_int(c, "src_format", AV_PIX_FMT_BGRA, 0);
  av_opt_set_int(c, "dstw", kWidth, 0);
  av_opt_set_int(c, "dsth", kHeight, 0);
  av_opt_set_int(c, "dst_format", AV_PIX_FMT_YUV420P, 0);
  av_opt_set_int(c, "sws_flags", SWS_FAST_BILINEAR, 0);
  EXPECT_GE(sws_init_context(c, nullptr, nullptr), 0);
  sws_setColorspaceDetails(c, sws_getCoefficients(SWS_CS_ITU709), 1, sws_getCoefficients(SWS_CS_ITU709), 0, 0,
                           1 << 16, 1 << 16);
  Planes p;
  const std::uint8_t* src[1] = {bgra.data()};
  const int srcStride[1] = {kSourceRow};
  std::uint8_t* dst[3] = {p.data[0].data(), p.data[1].data(), p.data[2].data()};
  sws_scale(c, src, srcStride, 0, kHeight, dst, p.bytesPerRow);
  sws_freeContext(c);
  return p;
}

int largestDifference(const Planes& a, const Planes& b, int plane) {
  const int w = plane == 0 ? kWidth : kWidth / 2, h = plane == 0 ? kHeight : kHeight / 2;
  int largest = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) largest = std::max(largest, std::abs(a.at(plane, x, y) - b.at(plane, x, y)));
  return largest;
}

struct Case {
  const char* name;
  Painter painter;
};

TEST(BgraToYuv420, MatchesSwscalesBT709LimitedRangeWithinOneLevel) {
  auto flat = [](std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    return [=](int, int, std::uint8_t* p) { p[0] = b, p[1] = g, p[2] = r, p[3] = 255; };
  };
  const Case cases[] = {
      {"black", flat(0, 0, 0)},
      {"white", flat(255, 255, 255)},
      {"red", flat(0, 0, 255)},
      {"green", flat(0, 255, 0)},
      {"blue", flat(255, 0, 0)},
      {"a desktop grey", flat(0xF0, 0xEC, 0xEA)},
      // Each channel runs its own way, so a swapped channel or a chroma sample from the wrong
      // pixels shows.
      {"gradients",
       [](int x, int y, std::uint8_t* p) {
         p[0] = static_cast<std::uint8_t>(x * 255 / (kWidth - 1));
         p[1] = static_cast<std::uint8_t>(y * 255 / (kHeight - 1));
         p[2] = static_cast<std::uint8_t>(255 - (x + y) * 255 / (kWidth + kHeight - 2));
         p[3] = 0;  // alpha is not looked at
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bgra = paint(c.painter);
    const Planes ours = direct(bgra), theirs = throughSwscale(bgra);
    for (int plane = 0; plane < 3; ++plane)
      EXPECT_LE(largestDifference(ours, theirs, plane), 1) << "plane " << plane;
  }
}

TEST(BgraToYuv420, GivesTheLimitedRangesEndsAndLeavesThePlanesPaddingAlone) {
  const Planes white = direct(paint([](int, int, std::uint8_t* p) { p[0] = p[1] = p[2] = 255; }));
  const Planes black = direct(paint([](int, int, std::uint8_t* p) { p[0] = p[1] = p[2] = 0; }));
  EXPECT_EQ(white.at(0, 7, 7), 235);
  EXPECT_EQ(black.at(0, 7, 7), 16);
  EXPECT_EQ(white.at(1, 3, 3), 128);
  EXPECT_EQ(black.at(2, 3, 3), 128);
  // Pure red is where the BT.709 and BT.601 matrices part most: 63 and 81 levels of luma.
  const Planes red = direct(paint([](int, int, std::uint8_t* p) { p[0] = p[1] = 0, p[2] = 255; }));
  EXPECT_EQ(red.at(0, 0, 0), 63);
  for (int plane = 0; plane < 3; ++plane) {
    const int w = plane == 0 ? kWidth : kWidth / 2;
    EXPECT_EQ(white.data[plane][w], 0xEE) << "plane " << plane;
    EXPECT_EQ(white.data[plane][white.bytesPerRow[plane] - 1], 0xEE) << "plane " << plane;
  }
}

}  // namespace
}  // namespace vx::BgraToYuv420Tests
