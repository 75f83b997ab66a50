// The screen picture read as the decoder's planes: the conversion against the decoder's own BGRA
// pictures, the composite of planes against the composite of the converted picture, and the
// pixel-for-pixel read against the filtered one.

#include <gtest/gtest.h>

#include <cstdlib>

#include <fmt/format.h>

#include "render/GPU/YCbCrConversion.h"
#include "render/Source/VideoFrameSource.h"
#include "tests/render/GPU/PlanesReference.h"
#include "tests/support/MovieProbe.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SyntheticMedia.h"

namespace vx {
namespace {

int worstDifference(const PixelBuffer& a, const PixelBuffer& b) {
  int worst = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width * 4; ++x) {
      const std::size_t i =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(a.bytesPerRow) + static_cast<std::size_t>(x);
      const std::size_t j =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(b.bytesPerRow) + static_cast<std::size_t>(x);
      worst = std::max(worst, std::abs(int(a.bytes[i]) - int(b.bytes[j])));
    }
  }
  return worst;
}

TEST(ScreenPlanes, TheConversionTakesTheTaggedScaleToFullRangeRGB) {
  using M = DecodedPlanes::Matrix;
  using RGB = std::array<std::uint8_t, 3>;
  for (M m : {M::bt601, M::bt709, M::bt2020}) {
    EXPECT_EQ(YCbCrConversion::reference(m, false, 16, 128, 128), (RGB{0, 0, 0}));
    EXPECT_EQ(YCbCrConversion::reference(m, false, 235, 128, 128), (RGB{255, 255, 255}));
    EXPECT_EQ(YCbCrConversion::reference(m, true, 0, 128, 128), (RGB{0, 0, 0}));
    EXPECT_EQ(YCbCrConversion::reference(m, true, 255, 128, 128), (RGB{255, 255, 255}));
  }
  // Red, green and blue as an encoder stores them, in bytes rounded from the exact values.
  const auto near = [](RGB a, RGB b) {
    for (std::size_t i = 0; i < 3; ++i)
      if (std::abs(int(a[i]) - int(b[i])) > 1) return false;
    return true;
  };
  EXPECT_TRUE(near(YCbCrConversion::reference(M::bt709, false, 63, 102, 240), RGB{255, 0, 0}));
  EXPECT_TRUE(near(YCbCrConversion::reference(M::bt709, false, 173, 42, 26), RGB{0, 255, 0}));
  EXPECT_TRUE(near(YCbCrConversion::reference(M::bt709, false, 32, 240, 118), RGB{0, 0, 255}));
  EXPECT_TRUE(near(YCbCrConversion::reference(M::bt601, false, 81, 90, 240), RGB{255, 0, 0}));
}

// The decoder's converter (libswscale's fast path) works in steps of its own and lands up to 3
// from the exact result; ours is the exact one.
TEST(ScreenPlanes, TheConversionIsTheDecodersOwnWithinItsRounding) {
  const testing::ScratchFolder scratch("screen-planes");
  const std::filesystem::path& folder = scratch.path();
  struct Case {
    const char* name;
    const char* size;
    const char* tags;
  };
  const Case cases[] = {
      {"709 limited", "320x240", "-pix_fmt yuv420p -colorspace bt709 -color_range tv"},
      {"601 limited", "320x240", "-pix_fmt yuv420p -colorspace smpte170m -color_range tv"},
      {"untagged, small", "320x240", "-pix_fmt yuv420p"},
      {"untagged, high definition", "1280x720", "-pix_fmt yuv420p"},
      {"full range", "320x240", "-pix_fmt yuvj420p -colorspace bt709 -color_range pc"},
      {"2020", "320x240", "-pix_fmt yuv420p -colorspace bt2020nc -color_range tv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto movie = folder / fmt::format("{}.mov", c.name);
    ASSERT_EQ(std::system(
                  fmt::format("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s={}:r=10:d=0.5 -c:v libx264 "
                              "-preset ultrafast {} {}",
                              c.size, c.tags, testing::quoted(movie))
                      .c_str()),
              0);
    auto source = VideoFrameSource::open(movie);
    ASSERT_TRUE(source);
    for (double t : {0.0, 0.25}) {
      auto planes = (*source)->framePlanes(t);
      ASSERT_TRUE(planes && planes->planes);
      auto picture = (*source)->frame(t);
      ASSERT_TRUE(picture && *picture);
      EXPECT_LE(worstDifference(testing::convertedOnTheCPU(*planes->planes), **picture), 3) << "at " << t;
    }
  }
}

}  // namespace
}  // namespace vx
