#include "render/GPU/RegionPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "render/GPU/KernelSet.h"
#include "tests/render/GPU/GPUFixture.h"
#include "tests/render/GPU/KernelSuite.h"

namespace vx {
namespace {

// Fine noise over broad bands: a blur's average, a mask's ground and a box's blend all show a
// texel read or rounded differently.
PixelBuffer busyPicture(int width, int height) {
  PixelBuffer p = PixelBuffer::make(width, height);
  std::uint32_t seed = 7;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525 + 1013904223;
      std::uint8_t* px = p.bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      px[0] = static_cast<std::uint8_t>((x * 3 + (seed >> 28)) & 0xFF);
      px[1] = static_cast<std::uint8_t>(((x / 16 + y / 16) % 2 ? 200 : 40) + (seed >> 29));
      px[2] = static_cast<std::uint8_t>(seed >> 24);
      px[3] = 255;
    }
  }
  return p;
}

class RegionPixelsTest : public testing::KernelSuite {
 protected:
  // The effect as the kernel draws it over its own area of `picture`.
  std::vector<std::uint8_t> onGPU(const RegionEffect& effect, const PixelBuffer& picture) {
    const int w = picture.width, h = picture.height;
    const auto make = [&] {
      return std::move(*gpu::GPUTexture::make2D(*sharedContext, w, h, gpu::PixelFormat::bgra8));
    };
    const auto work = make();
    const auto temporary = make();
    (void)work.upload(0, 0, w, h, picture.bytes);
    const RegionUniforms u = effect.uniforms(w, h);
    const PixelArea area = PassBounds::region(u, w, h);
    if (effect.mode == RegionEffect::Mode::blur) {
      sharedKernels->regionBlur(u, work, temporary, work, area);
    } else if (effect.mode == RegionEffect::Mode::mask) {
      sharedKernels->region(u, work, temporary, area);
      sharedKernels->copy(temporary, work, area);
    } else {
      sharedKernels->region(u, work, work, area);
    }
    auto bytes = work.readBack();
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(std::vector<std::uint8_t>{});
  }
};

TEST_F(RegionPixelsTest, DrawsWhatTheRegionKernelDrawsWithinACode) {
  constexpr int kW = 320, kH = 180;
  const PixelBuffer picture = busyPicture(kW, kH);
  using Mode = RegionEffect::Mode;
  struct Case {
    const char* what;
    RegionEffect effect;
  };
  const Case cases[] = {
      {"blur of radius 1", {Mode::blur, {0.3, 0.3, 0.2, 0.2}, 1, {}, true}},
      {"blur of an odd radius", {Mode::blur, {0.21, 0.33, 0.37, 0.19}, 7, {}, true}},
      {"blur of an even radius", {Mode::blur, {0.21, 0.33, 0.37, 0.19}, 12, {}, true}},
      {"a cover's blur, reaching past every edge", {Mode::blur, {0.0, 0.0, 0.5, 0.3}, 48.6, {}, true}},
      {"blur at the bottom right corner", {Mode::blur, {0.8, 0.85, 0.2, 0.15}, 20, {}, true}},
      {"blur one pixel thin", {Mode::blur, {0.4, 0.5, 0.2, 0.5 / kH}, 9, {}, false}},
      {"mask", {Mode::mask, {0.3, 0.25, 0.3, 0.2}, 0, {}, true}},
      {"mask at the top left corner", {Mode::mask, {0.0, 0.0, 0.2, 0.15}, 0, {}, true}},
      {"mask at the right edge", {Mode::mask, {0.85, 0.4, 0.15, 0.3}, 0, {}, true}},
      {"half-clear box", {Mode::box, {0.1, 0.6, 0.4, 0.3}, 0, {0.9f, 0.2f, 0.4f, 0.5f}, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixelBuffer drawn = picture;
    RegionPixels::Scratch scratch;
    ASSERT_TRUE(RegionPixels::draws(c.effect));
    const PixelArea area = RegionPixels::draw(c.effect, drawn, scratch);
    const auto expected = onGPU(c.effect, picture);
    ASSERT_EQ(expected.size(), drawn.bytes.size());
    int worst = 0, changed = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        for (int k = 0; k < 4; ++k) {
          const std::size_t i = (static_cast<std::size_t>(y) * kW + x) * 4 + k;
          const int difference = std::abs(drawn.bytes[i] - expected[i]);
          ASSERT_LE(difference, 1) << "at " << x << "," << y << " channel " << k;
          worst = std::max(worst, difference);
          if (drawn.bytes[i] == picture.bytes[i]) continue;
          ++changed;
          const bool within =
              x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
          ASSERT_TRUE(within) << "changed outside its area at " << x << "," << y;
        }
      }
    }
    EXPECT_GT(changed, 0);
  }
}

// A cover on a white page takes the page's white: a window's dark frame line just above it and
// the strokes of the text line below, where some of its border points land, leave no grey in it.
TEST_F(RegionPixelsTest, AMaskTakesTheGroundMostOfItsBorderShares) {
  constexpr int kW = 160, kH = 60;
  constexpr std::uint8_t kPage = 245;
  PixelBuffer page = PixelBuffer::make(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool frame = y == 0;
      const bool stroke = y >= 21 && y < 33 && x % 6 < 2;
      std::uint8_t* px = page.bytes.data() + (static_cast<std::size_t>(y) * kW + x) * 4;
      px[0] = px[1] = px[2] = frame || stroke ? 20 : kPage;
      px[3] = 255;
    }
  }
  const RegionEffect cover{
      RegionEffect::Mode::mask, {30.0 / kW, 2.0 / kH, 100.0 / kW, 17.0 / kH}, 0, {}, true};
  PixelBuffer drawn = page;
  RegionPixels::Scratch scratch;
  const PixelArea area = RegionPixels::draw(cover, drawn, scratch);
  const auto expected = onGPU(cover, page);
  ASSERT_EQ(expected.size(), drawn.bytes.size());
  int farthest = 0;
  for (int y = 2; y < 19; ++y) {
    for (int x = 30; x < 130; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * kW + x) * 4;
      farthest = std::max(farthest, std::abs(drawn.bytes[i + 1] - kPage));
      ASSERT_LE(std::abs(drawn.bytes[i + 1] - expected[i + 1]), 1) << "at " << x << "," << y;
    }
  }
  EXPECT_LE(farthest, 2) << "the cover differs from the page";
  EXPECT_FALSE(area.isEmpty());
}

TEST_F(RegionPixelsTest, LeavesASpotlightAndAVeryWideBlurToTheGPUAndAnInvalidPictureAlone) {
  EXPECT_FALSE(
      RegionPixels::draws({RegionEffect::Mode::highlight, {0.1, 0.1, 0.5, 0.5}, 0, {0, 0, 0, 0.55f}}));
  PixelBuffer none;
  RegionPixels::Scratch scratch;
  EXPECT_TRUE(
      RegionPixels::draw({RegionEffect::Mode::blur, {0.1, 0.1, 0.5, 0.5}, 8, {}}, none, scratch).isEmpty());
}

}  // namespace
}  // namespace vx
