#include "render/GPU/KernelSet.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gpu/GPUProgram.h"
#include "render/GPU/DispatchRule.h"
#include "render/GPU/RegionEffect.h"
#include "render/GPU/ShaderSources.h"
#include "tests/render/GPU/GPUFixture.h"

namespace vx {
namespace {

using testing::BGRA;
using testing::pixelAt;

class KernelSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = testing::makeContext();
    ASSERT_TRUE(context);
    auto compiled = KernelSet::compile(*context);
    ASSERT_TRUE(compiled.has_value()) << compiled.error().message();
    kernels = std::make_unique<KernelSet>(std::move(*compiled));
  }

  gpu::GPUTexture target(int width, int height) {
    return std::move(*gpu::GPUTexture::make2D(*context, width, height, gpu::PixelFormat::bgra8));
  }

  std::vector<std::uint8_t> read(const gpu::GPUTexture& texture) {
    auto bytes = texture.readBack();
    EXPECT_TRUE(bytes.has_value());
    return bytes ? *bytes : std::vector<std::uint8_t>{};
  }

  std::unique_ptr<gpu::GPUContext> context;
  std::unique_ptr<KernelSet> kernels;
};

TEST_F(KernelSetTest, MaskCoversACheckerboardWithItsSurroundingColourAndNoTraceOfIt) {
  // A checkerboard inside a flat blue-grey field: the mask must take the field's colour.
  PixelBuffer picture = testing::solidPicture(160, 90, {200, 120, 40, 255});
  const PixelBuffer checks = testing::checkerboard(160, 90, 2);
  for (int y = 30; y < 60; ++y) {
    for (int x = 50; x < 110; ++x) {
      for (int k = 0; k < 4; ++k) picture.bytes[static_cast<std::size_t>(y * 160 + x) * 4 + k] = checks.bytes[static_cast<std::size_t>(y * 160 + x) * 4 + k];
    }
  }
  const auto input = testing::uploaded(*context, picture);
  const auto output = target(160, 90);
  RegionEffect mask{RegionEffect::Mode::mask, {48.0 / 160, 28.0 / 90, 64.0 / 160, 34.0 / 90}, 0, {}, true};
  kernels->region(mask.uniforms(160, 90), input, output);
  const auto bytes = read(output);
  for (int y = 30; y < 60; ++y) {
    for (int x = 50; x < 110; ++x) {
      const BGRA c = pixelAt(bytes, 160, x, y);
      ASSERT_NEAR(c.b, 200, 1) << x << "," << y;
      ASSERT_NEAR(c.g, 120, 1) << x << "," << y;
      ASSERT_NEAR(c.r, 40, 1) << x << "," << y;
    }
  }
  EXPECT_EQ(pixelAt(bytes, 5, 5, 5), (BGRA{200, 120, 40, 255}));
}

TEST_F(KernelSetTest, SeparableBlurAveragesTheSameTexelsAsTheSquareGrid) {
  const PixelBuffer picture = testing::checkerboard(64, 36, 3);
  const auto input = testing::uploaded(*context, picture);
  const auto scratch = target(64, 36);
  const auto output = target(64, 36);
  for (int radius : {1, 5, 12}) {
    RegionEffect blur{RegionEffect::Mode::blur, {0.25, 0.2, 0.5, 0.6}, static_cast<double>(radius), {}};
    kernels->regionBlur(blur.uniforms(64, 36), input, scratch, output);
    const auto bytes = read(output);
    for (int y = 0; y < 36; ++y) {
      for (int x = 0; x < 64; ++x) {
        const double u = (x + 0.5) / 64, v = (y + 0.5) / 36;
        const bool inside = u >= 0.25 && u <= 0.75 && v >= 0.2 && v <= 0.8;
        double expected = picture.bytes[static_cast<std::size_t>(y * 64 + x) * 4];
        if (inside) {
          double sum = 0;
          int count = 0;
          for (int dy = -radius; dy <= radius; dy += 2) {
            for (int dx = -radius; dx <= radius; dx += 2) {
              sum += picture.bytes[static_cast<std::size_t>(std::clamp(y + dy, 0, 35) * 64 + std::clamp(x + dx, 0, 63)) * 4];
              ++count;
            }
          }
          EXPECT_EQ(count, (radius + 1) * (radius + 1));
          expected = sum / count;
        }
        ASSERT_NEAR(pixelAt(bytes, 64, x, y).b, expected, 1.01) << "radius " << radius << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(KernelSetTest, BoxFillsInsideAndHighlightDimsOutside) {
  const auto input = testing::uploaded(*context, testing::solidPicture(64, 36, {255, 255, 255, 255}));
  const auto output = target(64, 36);
  RegionEffect box{RegionEffect::Mode::box, {0.5, 0.5, 0.5, 0.5}, 0, {1, 0, 0, 1}};
  kernels->region(box.uniforms(64, 36), input, output);
  auto bytes = read(output);
  EXPECT_EQ(pixelAt(bytes, 64, 50, 30), (BGRA{0, 0, 255, 255}));
  EXPECT_EQ(pixelAt(bytes, 64, 10, 10), (BGRA{255, 255, 255, 255}));

  RegionEffect highlight{RegionEffect::Mode::highlight, {0.5, 0.5, 0.5, 0.5}, 0, {0, 0, 0, 0.55f}};
  kernels->region(highlight.uniforms(64, 36), input, output);
  bytes = read(output);
  EXPECT_EQ(pixelAt(bytes, 64, 50, 30), (BGRA{255, 255, 255, 255}));
  EXPECT_NEAR(pixelAt(bytes, 64, 10, 10).r, 255 * 0.45, 1);
}

TEST_F(KernelSetTest, BlitDrawsAPremultipliedLayerOverItsRectangle) {
  const auto dest = testing::uploaded(*context, testing::solidPicture(64, 36, {0, 0, 0, 255}));
  // Half-transparent premultiplied red: straight (255, 0, 0) at alpha 128.
  const auto layer = testing::uploaded(*context, testing::solidPicture(8, 8, {0, 0, 128, 128}));
  BlitUniforms u{{64, 36}, {16, 8}, {16, 16}, 1, 0};
  kernels->blit(u, layer, dest);
  const auto bytes = read(dest);
  EXPECT_NEAR(pixelAt(bytes, 64, 24, 16).r, 128, 1);
  EXPECT_EQ(pixelAt(bytes, 64, 8, 16), (BGRA{0, 0, 0, 255}));
  EXPECT_EQ(pixelAt(bytes, 64, 40, 16), (BGRA{0, 0, 0, 255}));
}

TEST_F(KernelSetTest, PointerTipIsFilledAndAwayFromItTheFrameIsUntouched) {
  const auto dest = testing::uploaded(*context, testing::solidPicture(160, 90, {0, 0, 0, 255}));
  CursorUniforms u;
  u.fillColor = {1, 1, 1, 1};
  u.strokeColor = {0, 0, 0, 0.85f};
  u.canvasSize = {160, 90};
  u.position = {40, 20};
  u.cursorSize = 40;
  u.opacity = 1;
  kernels->cursor(u, dest);
  const auto bytes = read(dest);
  // Just inside the tip, along the arrow's left edge: white fill.
  const BGRA inside = pixelAt(bytes, 160, 42, 30);
  EXPECT_GT(inside.r, 200);
  EXPECT_EQ(pixelAt(bytes, 160, 120, 70), (BGRA{0, 0, 0, 255}));
  // Left of the tip is outside the arrow.
  EXPECT_LT(pixelAt(bytes, 160, 36, 30).r, 40);
}

TEST_F(KernelSetTest, ShaderThatDoesNotCompileReportsTheCompilersLog) {
  auto broken = KernelSet::compile(*context, [](std::string_view file) {
    if (file == "cursorOverlay.comp") return std::string("#version 430 core\nlayout(local_size_x = 8) in;\nvoid main() { undefinedThing(); }\n");
    return ShaderSources::program(file, 8, 8);
  });
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().kind(), RenderError::Kind::shaderCompilation);
  EXPECT_NE(broken.error().detail().find("undefinedThing"), std::string::npos) << broken.error().detail();
  EXPECT_TRUE(broken.error().message().starts_with("Could not compile the render shaders: "));
}

TEST_F(KernelSetTest, ReadBackPutsBlueFirst) {
  const auto texture = testing::uploaded(*context, testing::solidPicture(4, 2, {10, 20, 30, 255}));
  const auto bytes = read(texture);
  ASSERT_EQ(bytes.size(), 4u * 2 * 4);
  EXPECT_EQ(bytes[0], 10);
  EXPECT_EQ(bytes[2], 30);
}

TEST(DispatchRule, RoundsGroupsUpToCoverEveryPixel) {
  EXPECT_EQ(DispatchRule::groups(1001, 3, 32, 1024), (DispatchRule::Groups{32, 32, 32, 1}));
  EXPECT_EQ(DispatchRule::groups(64, 36, 8, 64), (DispatchRule::Groups{8, 8, 8, 5}));
  EXPECT_EQ(DispatchRule::groups(0, 10, 8, 64).groupsX, 0);
  EXPECT_EQ(DispatchRule::groups(10, 10, 64, 32).threadsY, 1);
}

}  // namespace
}  // namespace vx
