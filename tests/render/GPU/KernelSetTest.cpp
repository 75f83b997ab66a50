#include "render/GPU/KernelSet.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "platform/gpu/GPUProgram.h"
#include "render/Export/PlanarConversion.h"
#include "render/GPU/DispatchRule.h"
#include "render/GPU/InteriorPlanes.h"
#include "render/GPU/PassBounds.h"
#include "render/GPU/RegionEffect.h"
#include "render/GPU/ShaderSources.h"
#include "render/GPU/TextureSlot.h"
#include "tests/render/Export/PlanarSamples.h"
#include "tests/render/GPU/FramePlanes.h"
#include "tests/render/GPU/GPUFixture.h"
#include "tests/render/GPU/KernelSuite.h"

namespace vx {
namespace {

using testing::BGRA;
using testing::pixelAt;

class KernelSetTest : public testing::KernelSuite {
 protected:
  void SetUp() override {
    KernelSuite::SetUp();
    if (HasFatalFailure()) return;
    context = sharedContext.get();
    kernels = sharedKernels.get();
  }

  gpu::GPUTexture target(int width, int height) {
    return std::move(*gpu::GPUTexture::make2D(*context, width, height, gpu::PixelFormat::bgra8));
  }

  std::vector<std::uint8_t> read(const gpu::GPUTexture& texture) {
    auto bytes = texture.readBack();
    EXPECT_TRUE(bytes.has_value());
    return bytes ? *bytes : std::vector<std::uint8_t>{};
  }

  gpu::GPUContext* context = nullptr;
  KernelSet* kernels = nullptr;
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
  kernels->region(mask.uniforms(160, 90), input, output, PixelArea::whole(160, 90));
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

TEST_F(KernelSetTest, MaskTakesTheGroundAroundItAndNotAThinLineItsBorderPointsFallOn) {
  // A rule just below the region (a text field's frame) and another beside it, on the very texels
  // the mask's border points read: a patch tinted by them shows as a dark smudge, and where another
  // cover overlaps it, as a seam through the text.
  constexpr int kW = 160, kH = 90;
  PixelBuffer picture = testing::solidPicture(kW, kH, {240, 240, 240, 255});
  const PixelBuffer checks = testing::checkerboard(kW, kH, 2);
  const auto set = [&](int x, int y, const std::array<std::uint8_t, 4>& c) {
    for (int k = 0; k < 4; ++k) picture.bytes[static_cast<std::size_t>(y * kW + x) * 4 + k] = c[k];
  };
  for (int y = 30; y < 60; ++y)
    for (int x = 50; x < 110; ++x) {
      const std::uint8_t* c = checks.bytes.data() + static_cast<std::size_t>(y * kW + x) * 4;
      set(x, y, {c[0], c[1], c[2], 255});
    }
  // The border points' texels of the region below: row 64 beneath it, column 44 beside it.
  for (int x = 0; x < kW; ++x) set(x, 64, {90, 90, 90, 255});
  for (int y = 0; y < kH; ++y) set(44, y, {90, 90, 90, 255});
  const auto input = testing::uploaded(*context, picture);
  const auto output = target(kW, kH);
  RegionEffect mask{RegionEffect::Mode::mask, {48.0 / kW, 28.0 / kH, 64.0 / kW, 34.0 / kH}, 0, {}, true};
  kernels->region(mask.uniforms(kW, kH), input, output, PixelArea::whole(kW, kH));
  const auto bytes = read(output);
  for (int y = 29; y < 62; ++y) {
    for (int x = 49; x < 111; ++x) {
      const BGRA c = pixelAt(bytes, kW, x, y);
      ASSERT_NEAR(c.b, 240, 2) << x << "," << y;
      ASSERT_NEAR(c.g, 240, 2) << x << "," << y;
      ASSERT_NEAR(c.r, 240, 2) << x << "," << y;
    }
  }
}

TEST_F(KernelSetTest, SeparableBlurAveragesTheSameTexelsAsTheSquareGrid) {
  const PixelBuffer picture = testing::checkerboard(64, 36, 3);
  const auto input = testing::uploaded(*context, picture);
  const auto scratch = target(64, 36);
  const auto output = target(64, 36);
  for (int radius : {1, 5, 12}) {
    RegionEffect blur{RegionEffect::Mode::blur, {0.25, 0.2, 0.5, 0.6}, static_cast<double>(radius), {}};
    kernels->regionBlur(blur.uniforms(64, 36), input, scratch, output, PixelArea::whole(64, 36));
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
  kernels->region(box.uniforms(64, 36), input, output, PixelArea::whole(64, 36));
  auto bytes = read(output);
  EXPECT_EQ(pixelAt(bytes, 64, 50, 30), (BGRA{0, 0, 255, 255}));
  EXPECT_EQ(pixelAt(bytes, 64, 10, 10), (BGRA{255, 255, 255, 255}));

  RegionEffect highlight{RegionEffect::Mode::highlight, {0.5, 0.5, 0.5, 0.5}, 0, {0, 0, 0, 0.55f}};
  kernels->region(highlight.uniforms(64, 36), input, output, PixelArea::whole(64, 36));
  bytes = read(output);
  EXPECT_EQ(pixelAt(bytes, 64, 50, 30), (BGRA{255, 255, 255, 255}));
  EXPECT_NEAR(pixelAt(bytes, 64, 10, 10).r, 255 * 0.45, 1);
}

// A decoded picture goes into its texture as its bytes are (no conversion on the way in) and is
// sampled as BGRA; read back it is the same bytes, and copied (as the region effects copy it
// first) it becomes a picture in the usual order, texel for texel.
TEST_F(KernelSetTest, APictureKeptInItsBytesOrderReadsBackAsGivenAndCopiesIntoTheUsualOrder) {
  PixelBuffer picture = PixelBuffer::make(5, 3);
  for (std::size_t i = 0; i < picture.bytes.size(); ++i) picture.bytes[i] = static_cast<std::uint8_t>(i * 17 + 3);
  std::optional<gpu::GPUTexture> slot;
  ASSERT_TRUE(TextureSlot::upload(*context, slot, picture));
  EXPECT_EQ(slot->format(), gpu::PixelFormat::bgra8Sampled);
  EXPECT_EQ(read(*slot), picture.bytes);
  const auto copied = target(5, 3);
  kernels->copy(*slot, copied, PixelArea::whole(5, 3));
  EXPECT_EQ(read(copied), picture.bytes);
}

TEST_F(KernelSetTest, BlitDrawsAPremultipliedLayerOverItsRectangle) {
  const auto dest = testing::uploaded(*context, testing::solidPicture(64, 36, {0, 0, 0, 255}));
  // Half-transparent premultiplied red: straight (255, 0, 0) at alpha 128.
  const auto layer = testing::uploaded(*context, testing::solidPicture(8, 8, {0, 0, 128, 128}));
  BlitUniforms u{{64, 36}, {16, 8}, {16, 16}, 1, 0};
  kernels->blit(u, layer, dest, PixelArea::whole(64, 36));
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
  kernels->cursor(u, dest, PixelArea::whole(160, 90));
  const auto bytes = read(dest);
  // Just inside the tip, along the arrow's left edge: white fill.
  const BGRA inside = pixelAt(bytes, 160, 42, 30);
  EXPECT_GT(inside.r, 200);
  EXPECT_EQ(pixelAt(bytes, 160, 120, 70), (BGRA{0, 0, 0, 255}));
  // Left of the tip is outside the arrow.
  EXPECT_LT(pixelAt(bytes, 160, 36, 30).r, 40);
}

// Colours that change at every pixel, so that a pass that leaves out or wrongly changes any pixel
// shows.
PixelBuffer gradientNoise(int width, int height) {
  PixelBuffer p = PixelBuffer::make(width, height);
  std::uint32_t seed = 7;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525 + 1013904223;
      std::uint8_t* px = &p.bytes[static_cast<std::size_t>(y * width + x) * 4];
      px[0] = static_cast<std::uint8_t>(x * 255 / width);
      px[1] = static_cast<std::uint8_t>(y * 255 / height);
      px[2] = static_cast<std::uint8_t>(seed >> 24);
      px[3] = static_cast<std::uint8_t>(128 + (seed >> 25));
    }
  }
  return p;
}

CursorUniforms pointerAt(float x, float y, int style) {
  CursorUniforms u;
  u.fillColor = {1, 1, 1, 1};
  u.strokeColor = {0, 0, 0, 0.85f};
  u.clickColor = {0.2f, 0.6f, 1, 0.85f};
  u.canvasSize = {320, 180};
  u.position = {x, y};
  u.cursorSize = 36;
  u.opacity = 1;
  u.style = style;
  return u;
}

CursorUniforms clickAt(float x, float y, int effect, float radius) {
  CursorUniforms u = pointerAt(x, y, 0);
  u.opacity = 0;
  u.clickEffect = effect;
  u.clickRadius = radius;
  u.clickProgress = 0.4f;
  u.clickOpacity = 0.9f;
  return u;
}

TEST_F(KernelSetTest, PassesOverTheirOwnBoundsDrawWhatTheyDrawOverTheWholePicture) {
  constexpr int w = 320, h = 180;
  const PixelBuffer picture = gradientNoise(w, h);
  const PixelArea whole = PixelArea::whole(w, h);
  const auto compare = [&](const std::string& name, const PixelArea& bound, bool small, const auto& pass) {
    SCOPED_TRACE(name);
    const auto full = testing::uploaded(*context, picture);
    const auto bounded = testing::uploaded(*context, picture);
    pass(full, whole);
    pass(bounded, bound);
    EXPECT_EQ(read(bounded), read(full));
    if (small) {
      EXPECT_LT(bound.width * bound.height, w * h / 3);
    } else {
      EXPECT_EQ(bound, whole);
    }
  };

  struct CursorCase {
    const char* name;
    CursorUniforms u;
    bool small;
  };
  CursorUniforms fast = pointerAt(150, 80, 0);
  fast.velocity = {40, -18};
  CursorUniforms offCanvas = pointerAt(4, 170, 0);
  offCanvas.velocity = {-30, 25};
  CursorUniforms clickAndPointer = clickAt(100, 60, 1, 30);
  clickAndPointer.opacity = 1;
  const CursorCase cursorCases[] = {
      {"arrow", pointerAt(150, 80, 0), true},
      {"arrow with motion blur", fast, true},
      {"arrow at the edge trailing off the picture", offCanvas, true},
      {"circle", pointerAt(150, 80, 1), true},
      {"ring", pointerAt(150, 80, 3), true},
      {"glow", pointerAt(150, 80, 4), true},
      {"dot", pointerAt(150, 80, 5), true},
      {"spotlight pointer", pointerAt(150, 80, 6), false},
      {"ripple", clickAt(150, 80, 1, 34), true},
      {"pulse", clickAt(150, 80, 2, 34), true},
      {"ring click", clickAt(150, 80, 3, 34), true},
      {"prism", clickAt(150, 80, 5, 34), true},
      {"spotlight click", clickAt(150, 80, 4, 34), false},
      {"ripple under the pointer", clickAndPointer, true},
  };
  for (const auto& c : cursorCases) {
    compare(c.name, PassBounds::cursor(c.u, w, h), c.small,
            [&](const gpu::GPUTexture& dest, const PixelArea& area) { kernels->cursor(c.u, dest, area); });
  }

  const auto layer = testing::uploaded(*context, gradientNoise(24, 12));
  for (const BlitUniforms& u : {BlitUniforms{{w, h}, {40.3f, 50.7f}, {120.5f, 30.2f}, 0.8f, 0},
                                BlitUniforms{{w, h}, {-20, 160}, {90, 40}, 1, 0}}) {
    compare("layer", PassBounds::blit(u, w, h), true,
            [&](const gpu::GPUTexture& dest, const PixelArea& area) { kernels->blit(u, layer, dest, area); });
  }

  const auto camera = testing::uploaded(*context, gradientNoise(64, 48));
  const auto matte = testing::uploaded(*context, testing::checkerboard(64, 48, 8));
  auto lut = gpu::GPUTexture::make3D(*context, 2, 2, 2, gpu::PixelFormat::rgba32f);
  ASSERT_TRUE(lut.has_value());
  std::vector<float> identity;
  for (int b = 0; b < 2; ++b) {
    for (int g = 0; g < 2; ++g) {
      for (int r = 0; r < 2; ++r) identity.insert(identity.end(), {float(r), float(g), float(b), 1});
    }
  }
  ASSERT_TRUE(lut->upload(std::span(reinterpret_cast<const std::uint8_t*>(identity.data()), identity.size() * sizeof(float))));
  CameraUniforms bubble;
  bubble.borderColor = {1, 1, 1, 1};
  bubble.canvasSize = {w, h};
  bubble.center = {250, 130};
  bubble.halfSize = {40, 40};
  bubble.cornerRadius = 40;
  bubble.borderWidth = 3;
  bubble.shadowOpacity = 0.6f;
  bubble.opacity = 1;
  bubble.sharpen = 0.5f;
  CameraUniforms cutout = bubble;
  cutout.useMatte = 1;
  cutout.center = {300, 20};
  for (const CameraUniforms& u : {bubble, cutout}) {
    compare("camera", PassBounds::camera(u, w, h), true, [&](const gpu::GPUTexture& dest, const PixelArea& area) {
      kernels->camera(u, camera, matte, *lut, dest, area);
    });
  }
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

CompositeUniforms flatCanvas(float width, float height) {
  CompositeUniforms u;
  u.canvasSize = {width, height};
  u.bgMode = 0;
  u.bgColor0 = u.bgColor1 = u.bgColor2 = u.bgColor3 = {0.2f, 0.4f, 0.6f, 1};
  return u;
}

TEST_F(KernelSetTest, BackgroundIsTheSolidColourAndAGradientRunsBetweenItsEnds) {
  const auto screen = testing::uploaded(*context, testing::solidPicture(4, 4, {0, 0, 0, 255}));
  const auto placeholder = testing::uploaded(*context, testing::solidPicture(1, 1, {0, 0, 0, 255}));
  const auto dest = target(160, 90);
  CompositeUniforms u = flatCanvas(160, 90);
  kernels->composite(u, screen, placeholder, dest);
  auto bytes = read(dest);
  EXPECT_EQ(pixelAt(bytes, 160, 80, 45), (BGRA{153, 102, 51, 255}));

  // Left to right from red to blue: the ends are the two colours within the dither.
  u.bgMode = 1;
  u.bgColor0 = {1, 0, 0, 1};
  u.bgColor1 = u.bgColor2 = u.bgColor3 = {0, 0, 1, 1};
  u.bgParam = {1.4142f, 0};
  kernels->composite(u, screen, placeholder, dest);
  bytes = read(dest);
  const BGRA left = pixelAt(bytes, 160, 0, 45);
  const BGRA right = pixelAt(bytes, 160, 159, 45);
  EXPECT_GE(left.r, 250);
  EXPECT_LE(left.b, 5);
  EXPECT_GE(right.b, 250);
  EXPECT_LE(right.r, 5);
  // Mixed in linear light: the middle is brighter than an sRGB average (128) would be.
  EXPECT_GT(pixelAt(bytes, 160, 80, 45).r, 150);

  // Mode 6 with the 1×1 placeholder draws black; mode 5 is transparent.
  u.bgMode = 6;
  kernels->composite(u, screen, placeholder, dest);
  EXPECT_EQ(pixelAt(read(dest), 160, 80, 45), (BGRA{0, 0, 0, 255}));
  u.bgMode = 5;
  kernels->composite(u, screen, placeholder, dest);
  EXPECT_EQ(pixelAt(read(dest), 160, 80, 45).a, 0);
}

TEST_F(KernelSetTest, ScreenPictureFillsItsRectangleAndItsShadowFallsOffOutside) {
  const auto screen = testing::uploaded(*context, testing::solidPicture(32, 18, {0, 255, 0, 255}));
  const auto placeholder = testing::uploaded(*context, testing::solidPicture(1, 1, {0, 0, 0, 255}));
  const auto dest = target(160, 90);
  CompositeUniforms u = flatCanvas(160, 90);
  u.bgColor0 = u.bgColor1 = u.bgColor2 = u.bgColor3 = {1, 1, 1, 1};
  u.contentOrigin = u.clipOrigin = {40, 20};
  u.contentSize = u.clipSize = {80, 45};
  u.shadowColor = {0, 0, 0, 1};
  u.shadowRadius = 12;
  u.shadowOpacity = 0.8f;
  kernels->composite(u, screen, placeholder, dest);
  const auto bytes = read(dest);
  EXPECT_EQ(pixelAt(bytes, 160, 80, 42), (BGRA{0, 255, 0, 255}));
  // Below the picture the shadow darkens the white background less and less with distance.
  const int near = pixelAt(bytes, 160, 80, 67).r;
  const int mid = pixelAt(bytes, 160, 80, 71).r;
  const int far = pixelAt(bytes, 160, 80, 76).r;
  EXPECT_LT(near, mid);
  EXPECT_LT(mid, far);
  EXPECT_EQ(pixelAt(bytes, 160, 2, 2).r, 255);
}

// The backgrounds' arithmetic on the CPU, as their formulas state it: every mix of two colours
// converted to linear light and back, in doubles; the noise as the kernel hashes it, in floats.
namespace background_reference {
using RGB = std::array<double, 3>;
double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double fromLinear(double c) {
  return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(std::max(c, 0.0), 1 / 2.4) - 0.055;
}
RGB mixLinear(const RGB& a, const RGB& b, double t) {
  RGB c;
  for (int i = 0; i < 3; ++i) c[i] = fromLinear(toLinear(a[i]) + (toLinear(b[i]) - toLinear(a[i])) * t);
  return c;
}
float fract(float x) { return x - std::floor(x); }
float hash21(float x, float y) {
  x = fract(x * 123.34f), y = fract(y * 456.21f);
  const float d = x * (x + 45.32f) + y * (y + 45.32f);
  return fract((x + d) * (y + d));
}
float valueNoise(float x, float y) {
  const float ix = std::floor(x), iy = std::floor(y);
  float fx = x - ix, fy = y - iy;
  fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
  const float top = hash21(ix, iy) + (hash21(ix + 1, iy) - hash21(ix, iy)) * fx;
  const float bottom = hash21(ix, iy + 1) + (hash21(ix + 1, iy + 1) - hash21(ix, iy + 1)) * fx;
  return top + (bottom - top) * fy;
}
double saturate(double v) { return std::clamp(v, 0.0, 1.0); }
RGB rgb(const Float4& c) { return {c.x, c.y, c.z}; }

RGB colour(const CompositeUniforms& u, double x, double y) {
  const RGB c0 = rgb(u.bgColor0), c1 = rgb(u.bgColor1), c2 = rgb(u.bgColor2), c3 = rgb(u.bgColor3);
  switch (u.bgMode) {
    case 1:
      return mixLinear(c0, c1, saturate((x - 0.5) * u.bgParam.x + (y - 0.5) * u.bgParam.y + 0.5));
    case 2: {
      const double aspect = u.canvasSize.x / u.canvasSize.y;
      return mixLinear(c0, c1, saturate(std::hypot((x - u.bgParam.x) * aspect, y - u.bgParam.y) * 1.35));
    }
    case 3: {
      const double n =
          valueNoise(static_cast<float>(x * 3 + u.time * 0.02), static_cast<float>(y * 3 + u.time * 0.02));
      const double wx = saturate(x + (n - 0.5) * 0.22), wy = saturate(y + (n - 0.5) * 0.22);
      return mixLinear(mixLinear(c0, c1, wx), mixLinear(c2, c3, wx), wy);
    }
    case 4: {
      const double t = u.time * u.bgParam.x;
      const double band = std::sin((x * 2.4 + t) * 2) * 0.5 + 0.5;
      const double band2 = std::sin((y * 1.7 - t * 1.3) * 2) * 0.5 + 0.5;
      RGB c = mixLinear(mixLinear(c0, c1, band), c2, band2 * 0.55);
      const double n = valueNoise(static_cast<float>(x * 6 + t), static_cast<float>(y * 6 + t));
      for (double& v : c) v = saturate(v + n * 0.035);
      return c;
    }
    default:
      return c0;
  }
}
}  // namespace background_reference

TEST_F(KernelSetTest, GradientsTheMeshAndTheAuroraFollowTheirFormulasMixedInLinearLight) {
  constexpr int w = 96, h = 54;
  const auto screen = testing::uploaded(*context, testing::solidPicture(4, 4, {0, 0, 0, 255}));
  const auto placeholder = testing::uploaded(*context, testing::solidPicture(1, 1, {0, 0, 0, 255}));
  CompositeUniforms u = flatCanvas(w, h);
  u.bgColor0 = {0.9f, 0.4f, 0.3f, 1};
  u.bgColor1 = {0.02f, 0.3f, 0.9f, 1};
  u.bgColor2 = {0.1f, 0.8f, 0.5f, 1};
  u.bgColor3 = {0.7f, 0.7f, 0.01f, 1};
  u.time = 41.7f;
  // No picture on the canvas.
  u.contentOrigin = u.clipOrigin = {-100, -100};
  u.contentSize = u.clipSize = {1, 1};
  const auto dest = target(w, h);
  for (const auto& [mode, param] : {std::pair{1, Float2{1.2f, -0.7f}}, std::pair{2, Float2{0.3f, 0.6f}},
                                    std::pair{3, Float2{}}, std::pair{4, Float2{0.35f, 0}}}) {
    SCOPED_TRACE(mode);
    u.bgMode = mode;
    u.bgParam = param;
    kernels->composite(u, screen, placeholder, dest);
    const auto bytes = read(dest);
    int worst = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const auto c = background_reference::colour(u, (x + 0.5) / w, (y + 0.5) / h);
        const BGRA drawn = pixelAt(bytes, w, x, y);
        // Half a step of dither lies over the drawn colour.
        for (const auto& [value, reference] :
             {std::pair{drawn.r, c[0]}, std::pair{drawn.g, c[1]}, std::pair{drawn.b, c[2]}}) {
          worst = std::max(worst, std::abs(value - static_cast<int>(std::lround(reference * 255))));
        }
      }
    }
    EXPECT_LE(worst, 1);
  }
}

// Frames of every path of the composite on a 240 × 136 canvas over a 120 × 68 picture: each
// background, the frames, shadow, border, zoom with sharpening, motion blur, loupe and crop.
struct CompositeCase {
  const char* name;
  CompositeUniforms u;
  // The image background, not the placeholder.
  bool imageBackground = false;
};
std::vector<CompositeCase> compositeCases() {
  constexpr int w = 240, h = 136;
  CompositeUniforms base = flatCanvas(w, h);
  base.bgColor0 = {0.9f, 0.4f, 0.3f, 1};
  base.bgColor1 = {0.2f, 0.3f, 0.9f, 1};
  base.bgColor2 = {0.1f, 0.8f, 0.5f, 1};
  base.bgColor3 = {0.7f, 0.7f, 0.2f, 1};
  base.bgParam = {0.7f, 0.5f};
  base.time = 3.2f;
  base.contentOrigin = base.clipOrigin = {20, 12};
  base.contentSize = base.clipSize = {200, 112};
  base.cornerRadius = 9;
  base.shadowColor = {0, 0, 0, 1};
  base.shadowRadius = 10;
  base.shadowOffsetY = 4;
  base.shadowOpacity = 0.4f;
  const auto with = [&](auto change) {
    CompositeUniforms u = base;
    change(u);
    return u;
  };
  const auto device = [](CompositeUniforms& u, int mode) {
    u.frameMode = mode;
    u.frameRadius = 12;
    u.frameInset = {8, 14, 8, 20};
    u.contentOrigin = {u.clipOrigin.x + 8, u.clipOrigin.y + 14};
    u.contentSize = {u.clipSize.x - 16, u.clipSize.y - 34};
  };
  return {
      {"solid, shadow, corners", base, false},
      {"linear gradient, zoomed and sharpened, border", with([](auto& u) {
         u.bgMode = 1;
         u.zoomScale = 2.2f;
         u.zoomCenter = {0.4f, 0.6f};
         u.borderWidth = 2;
         u.borderColor = {1, 1, 1, 0.8f};
       }), false},
      {"radial gradient, motion blur", with([](auto& u) {
         u.bgMode = 2;
         u.zoomScale = 1.6f;
         u.blurStrength = 0.8f;
         u.blurVector = {0.01f, 0.006f};
         u.blurTaps = 9;
       }), false},
      {"mesh, cropped source", with([](auto& u) {
         u.bgMode = 3;
         u.cropOrigin = {0.1f, 0.2f};
         u.cropSize = {0.5f, 0.5f};
       }), false},
      {"aurora, loupe", with([](auto& u) {
         u.bgMode = 4;
         u.loupeCenter = {200, 110};
         u.loupeRadius = 30;
         u.loupeMag = 2;
         u.loupePresence = 1;
       }), false},
      {"transparent, no shadow", with([](auto& u) {
         u.bgMode = 5;
         u.shadowOpacity = 0;
       }), false},
      {"image background", with([](auto& u) { u.bgMode = 6; }), true},
      {"browser frame", with([&](auto& u) { device(u, 1); }), false},
      {"laptop frame", with([&](auto& u) { device(u, 3); }), false},
      {"desktop frame with its stand", with([&](auto& u) { device(u, 4); }), false},
      {"phone frame, tinted", with([&](auto& u) {
         device(u, 5);
         u.frameTint = {0.8f, 0.5f, 0.3f, 0.6f};
       }), false},
      {"half-transparent inset band", with([](auto& u) {
         u.frameMode = 7;
         u.matColor = {1, 1, 1, 0.5f};
         u.frameRadius = 9;
         u.innerRadius = 4;
         u.contentOrigin = {u.clipOrigin.x + 6, u.clipOrigin.y + 6};
         u.contentSize = {u.clipSize.x - 12, u.clipSize.y - 12};
       }), false},
      {"picture larger than the canvas", with([](auto& u) {
         u.contentOrigin = u.clipOrigin = {-30, -20};
         u.contentSize = u.clipSize = {300, 180};
       }), false},
      {"pixel for pixel", with([](auto& u) {
         u.contentOrigin = u.clipOrigin = {60, 34};
         u.contentSize = u.clipSize = {120, 68};
       }), false},
      {"pixel for pixel, cropped, mesh", with([](auto& u) {
         u.bgMode = 3;
         u.cropOrigin = {0.25f, 0.25f};
         u.cropSize = {0.5f, 0.5f};
         u.contentOrigin = u.clipOrigin = {91, 50};
         u.contentSize = u.clipSize = {60, 34};
       }),
       false},
      // Whole-texel steps still, but the right of the view lies past the crop's edge, where the
      // point is held on the edge between two texels.
      {"pixel for pixel, cropped, the view past the crop's edge", with([](auto& u) {
         u.cropOrigin = {0.25f, 0.25f};
         u.cropSize = {0.5f, 0.5f};
         u.zoomCenter = {0.6f, 0.5f};
         u.contentOrigin = u.clipOrigin = {91, 50};
         u.contentSize = u.clipSize = {60, 34};
         u.cornerRadius = 0;
       }),
       false},
  };
}

TEST_F(KernelSetTest, CompositeProgramsMadeForAFrameDrawWhatTheGeneralProgramDraws) {
  // The general program over the whole picture: a kernel set from sources of its own never makes
  // programs for frames.
  auto general = KernelSet::compile(*context, [](std::string_view file) { return ShaderSources::program(file, 8, 8); });
  ASSERT_TRUE(general.has_value());
  constexpr int w = 240, h = 136;
  const auto screen = testing::uploaded(*context, gradientNoise(120, 68));
  const auto placeholder = testing::uploaded(*context, testing::solidPicture(1, 1, {0, 0, 0, 255}));
  const auto background = testing::uploaded(*context, gradientNoise(64, 64));

  for (const CompositeCase& c : compositeCases()) {
    SCOPED_TRACE(c.name);
    const auto expected = target(w, h);
    const auto drawn = target(w, h);
    const gpu::GPUTexture& shownBackground = c.imageBackground ? background : placeholder;
    general->composite(c.u, screen, shownBackground, expected);
    kernels->composite(c.u, screen, shownBackground, drawn);
    const auto a = read(expected), b = read(drawn);
    ASSERT_EQ(a.size(), b.size());
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    EXPECT_LE(worst, 1);
  }
}

// A composite over a small area (the pixels under the pointer) runs the frame's whole program in
// one dispatch, where the whole picture's runs one program for the interior, one for its edges and
// one for the surround: the area's pixels are the same, whether it lies over the interior, across
// the picture's edge or on the background, and the pixels around it are left as they were.
TEST_F(KernelSetTest, ACompositeOverTheAreaUnderThePointerDrawsWhatTheWholeCompositeDrawsThere) {
  constexpr int w = 240, h = 136;
  const auto screen = testing::uploaded(*context, gradientNoise(120, 68));
  const auto placeholder = testing::uploaded(*context, testing::solidPicture(1, 1, {0, 0, 0, 255}));
  const auto background = testing::uploaded(*context, gradientNoise(64, 64));
  const PixelArea areas[] = {{100, 50, 30, 26}, {8, 100, 40, 30}, {200, 2, 38, 24}};
  const BGRA untouched{1, 2, 3, 255};
  for (const CompositeCase& c : compositeCases()) {
    const gpu::GPUTexture& shownBackground = c.imageBackground ? background : placeholder;
    const auto whole = target(w, h);
    kernels->composite(c.u, screen, shownBackground, whole);
    const auto expected = read(whole);
    for (const PixelArea& area : areas) {
      SCOPED_TRACE(fmt::format("{}; area at {}, {}", c.name, area.x, area.y));
      auto part = target(w, h);
      ASSERT_TRUE(part.upload(testing::solidPicture(w, h, untouched).bytes));
      kernels->composite(c.u, screen, shownBackground, part, area);
      const auto drawn = read(part);
      int apart = 0, outside = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const bool in = x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height;
          if (in) apart += pixelAt(drawn, w, x, y) != pixelAt(expected, w, x, y);
          else outside += pixelAt(drawn, w, x, y) != untouched;
        }
      }
      EXPECT_EQ(apart, 0);
      EXPECT_EQ(outside, 0);
    }
  }
}

// Written as the encoder's planes, the composite runs its passes over rectangles on the chroma
// block grid: an interior, a ring and a surround (drawn, or copied from the kept picture) that
// meet without a gap or an overlap drawn wrong, on a canvas of odd size whose last column and row
// are half blocks.
TEST_F(KernelSetTest, TheCompositeWrittenAsPlanesIsTheGeneralProgramsPictureTurnedIntoPlanes) {
  auto general = KernelSet::compile(*context, [](std::string_view file) { return ShaderSources::program(file, 8, 8); });
  ASSERT_TRUE(general.has_value());
  constexpr int w = 241, h = 137;
  const auto screen = testing::uploaded(*context, gradientNoise(120, 68));
  const auto placeholder = testing::uploaded(*context, testing::solidPicture(1, 1, {0, 0, 0, 255}));
  const auto background = testing::uploaded(*context, gradientNoise(64, 64));
  for (const auto format : {PlanarPicture::Format::yuv420p8, PlanarPicture::Format::yuv422p10}) {
    const bool eightBit = format == PlanarPicture::Format::yuv420p8;
    auto planar = PlanarConversion::make(*context, format);
    ASSERT_TRUE(planar);
    auto planes = planar->planes(w, h);
    ASSERT_TRUE(planes);
    // The surround of a still background copied from the kept picture, drawn again for each case.
    BandCache bands;
    for (CompositeCase c : compositeCases()) {
      SCOPED_TRACE(fmt::format("{}; {}", c.name, eightBit ? "4:2:0 8-bit" : "4:2:2 10-bit"));
      c.u.canvasSize = {w, h};
      const gpu::GPUTexture& shownBackground = c.imageBackground ? background : placeholder;
      const auto picture = target(w, h);
      general->composite(c.u, screen, shownBackground, picture);
      auto expected = planar->convert(picture);
      ASSERT_TRUE(expected);
      ASSERT_TRUE(kernels->composite(c.u, screen, shownBackground, *planes, &bands));
      auto drawn = planar->readPlanes();
      ASSERT_TRUE(drawn);
      int worst = 0;
      for (int plane = 0; plane < 3; ++plane) {
        for (int y = 0; y < (*drawn)->planeHeight(plane); ++y) {
          for (int x = 0; x < (*drawn)->planeWidth(plane); ++x) {
            worst = std::max(worst, std::abs(testing::planarSample(**drawn, plane, x, y) -
                                             testing::planarSample(**expected, plane, x, y)));
          }
        }
      }
      // One step of a component as it is rounded to a byte: one 8-bit code, up to four 10-bit ones.
      EXPECT_LE(worst, eightBit ? 1 : 4);
    }
    EXPECT_GT(bands.draws(), 0);
  }
}

// Where the CPU draws the interior of a frame written as planes (from the picture's pixels in
// memory, as the export does on a software rasteriser), the interior's own program is made only
// once it has pixels to draw again: those that read a texel the region effects changed.
TEST_F(KernelSetTest, TheInteriorsProgramIsMadeOnlyWhenItHasPixelsToDraw) {
  auto fresh = KernelSet::compile(*context);
  ASSERT_TRUE(fresh.has_value());
  constexpr int w = 240, h = 136;
  const PixelBuffer pixels = gradientNoise(120, 68);
  const auto screen = testing::uploaded(*context, pixels);
  const auto placeholder = testing::uploaded(*context, testing::solidPicture(1, 1, {0, 0, 0, 255}));
  CompositeUniforms u = compositeCases().front().u;
  u.canvasSize = {w, h};
  auto planar = PlanarConversion::make(*context, PlanarPicture::Format::yuv420p8);
  ASSERT_TRUE(planar);
  auto planes = planar->planes(w, h);
  ASSERT_TRUE(planes);
  std::optional<CompositeVariant> frame = CompositeVariant::of(u, pixels.width, pixels.height);
  ASSERT_TRUE(frame);
  frame->output = CompositeVariant::Output::planes420;
  const CompositeVariant inside = frame->recordingOnly(u, {});
  ASSERT_TRUE(InteriorPlanes::draws(inside));

  ASSERT_TRUE(fresh->composite(u, screen, placeholder, *planes, nullptr, &pixels));
  EXPECT_TRUE(fresh->hasMade(*frame));
  EXPECT_FALSE(fresh->hasMade(inside));

  const PixelArea changed[] = {{40, 20, 12, 10}};
  ASSERT_TRUE(fresh->composite(u, screen, placeholder, *planes, nullptr, &pixels, changed));
  EXPECT_TRUE(fresh->hasMade(inside));
}

// The mesh background drifts with time, so that no frame keeps its surround: where the CPU draws
// the frame's interior it draws the surround too (the background, its dither, the shadow and the
// border), within a code of what the surround's program writes (within a byte's step of 10-bit
// codes for ProRes's 4:2:2, drawn into the frame's planes in memory; within a byte for the
// preview's BGRA picture), at any time and on either side of the picture; the program is then not
// made.
TEST_F(KernelSetTest, TheMeshSurroundDrawnOnTheCPUIsTheProgramsWithinACode) {
  constexpr int w = 240, h = 136;
  const PixelBuffer pixels = gradientNoise(120, 68);
  const auto screen = testing::uploaded(*context, pixels);
  const auto placeholder = testing::uploaded(*context, testing::solidPicture(1, 1, {0, 0, 0, 255}));
  CompositeUniforms base = compositeCases().front().u;
  base.canvasSize = {w, h};
  base.bgMode = 3;
  struct Case {
    const char* name;
    float time, borderWidth, shadowRadius;
  };
  for (const auto format : {PlanarPicture::Format::yuv420p8, PlanarPicture::Format::yuv422p10}) {
    const bool eightBit = format == PlanarPicture::Format::yuv420p8;
    SCOPED_TRACE(eightBit ? "4:2:0 8-bit" : "4:2:2 10-bit");
    auto onCPU = KernelSet::compile(*context);
    ASSERT_TRUE(onCPU.has_value());
    for (const Case& c : {Case{"at the start", 0, 0, 10}, Case{"later, with a border", 3.2f, 2, 10},
                          Case{"a minute in, no shadow", 61.7f, 1.5f, 0}}) {
      SCOPED_TRACE(c.name);
      CompositeUniforms u = base;
      u.time = c.time;
      u.borderWidth = c.borderWidth;
      u.borderColor = {0.9f, 0.95f, 1, 0.7f};
      u.shadowRadius = c.shadowRadius;
      const PlanarPicture expected =
          testing::compositePlanesInMemory(*context, *kernels, u, screen, placeholder, w, h, nullptr, format);
      const PlanarPicture drawn =
          testing::compositePlanesInMemory(*context, *onCPU, u, screen, placeholder, w, h, &pixels, format);
      int worst = 0, differing = 0;
      for (int plane = 0; plane < 3; ++plane) {
        for (int y = 0; y < drawn.planeHeight(plane); ++y) {
          for (int x = 0; x < drawn.planeWidth(plane); ++x) {
            const int d = std::abs(testing::planarSample(drawn, plane, x, y) -
                                   testing::planarSample(expected, plane, x, y));
            worst = std::max(worst, d);
            differing += d > 0;
          }
        }
      }
      EXPECT_LE(worst, eightBit ? 1 : 4) << differing << " codes differ";
      std::optional<CompositeVariant> frame = CompositeVariant::of(u, pixels.width, pixels.height);
      ASSERT_TRUE(frame);
      frame->output = eightBit ? CompositeVariant::Output::planes420 : CompositeVariant::Output::planes422p10;
      EXPECT_FALSE(onCPU->hasMade(frame->withoutRecording()));
    }
  }
  // The preview's BGRA picture likewise, the interior from the pixels too, within a byte.
  auto onCPU = KernelSet::compile(*context);
  ASSERT_TRUE(onCPU.has_value());
  for (const float time : {0.0f, 61.7f}) {
    SCOPED_TRACE(::testing::Message() << "the picture at " << time);
    CompositeUniforms u = base;
    u.time = time;
    u.borderWidth = 1.5f;
    u.borderColor = {0.9f, 0.95f, 1, 0.7f};
    const auto draw = [&](const KernelSet& set, const PixelBuffer* withPixels) {
      auto picture = gpu::GPUTexture::make2D(*context, w, h, gpu::PixelFormat::bgra8);
      EXPECT_TRUE(picture);
      set.composite(u, screen, placeholder, *picture, nullptr, withPixels);
      auto bytes = picture->readBack();
      EXPECT_TRUE(bytes);
      return bytes ? *bytes : std::vector<std::uint8_t>{};
    };
    const auto expected = draw(*kernels, nullptr);
    const auto drawn = draw(*onCPU, &pixels);
    ASSERT_EQ(expected.size(), drawn.size());
    int worst = 0, differing = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const int d = std::abs(int(drawn[i]) - int(expected[i]));
      worst = std::max(worst, d);
      differing += d > 0;
    }
    EXPECT_LE(worst, 1) << differing << " bytes differ";
    std::optional<CompositeVariant> frame = CompositeVariant::of(u, pixels.width, pixels.height);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(onCPU->hasMade(frame->withoutRecording()));
  }
}

TEST_F(KernelSetTest, APictureMappedPixelForPixelIsReadTexelForTexelExactlyAsTheFilterReadsIt) {
  auto general = KernelSet::compile(*context, [](std::string_view file) { return ShaderSources::program(file, 8, 8); });
  ASSERT_TRUE(general.has_value());
  constexpr int w = 240, h = 136;
  const auto screen = testing::uploaded(*context, gradientNoise(120, 68));
  const auto placeholder = testing::uploaded(*context, testing::solidPicture(1, 1, {0, 0, 0, 255}));
  int exact = 0;
  for (const CompositeCase& c : compositeCases()) {
    SCOPED_TRACE(c.name);
    if (c.imageBackground) continue;
    const auto variant = CompositeVariant::of(c.u, 120, 68);
    ASSERT_TRUE(variant);
    if (!variant->exactFetch) continue;
    ++exact;
    const auto expected = target(w, h);
    const auto drawn = target(w, h);
    general->composite(c.u, screen, placeholder, expected);
    kernels->composite(c.u, screen, placeholder, drawn);
    EXPECT_EQ(read(expected), read(drawn));
  }
  EXPECT_EQ(exact, 3);
  // Half a texel off, scaled by a hair, or blurred: filtered.
  CompositeUniforms u = flatCanvas(w, h);
  u.contentOrigin = u.clipOrigin = {60.5f, 34};
  u.contentSize = u.clipSize = {120, 68};
  EXPECT_FALSE(CompositeVariant::of(u, 120, 68)->exactFetch);
  u.contentOrigin = u.clipOrigin = {60, 34};
  u.contentSize = {120.1f, 68};
  EXPECT_FALSE(CompositeVariant::of(u, 120, 68)->exactFetch);
  u.contentSize = {120, 68};
  EXPECT_TRUE(CompositeVariant::of(u, 120, 68)->exactFetch);
  u.blurStrength = 0.5f;
  u.blurTaps = 5;
  EXPECT_FALSE(CompositeVariant::of(u, 120, 68)->exactFetch);
}

TEST_F(KernelSetTest, TheKeptSurroundIsDrawnAgainForEveryChangeItShowsAndOnlyThen) {
  auto general =
      KernelSet::compile(*context, [](std::string_view file) { return ShaderSources::program(file, 8, 8); });
  ASSERT_TRUE(general.has_value());
  const auto screen = testing::uploaded(*context, gradientNoise(120, 68));
  const auto placeholder = testing::uploaded(*context, testing::solidPicture(1, 1, {0, 0, 0, 255}));
  const auto wallpaper = testing::uploaded(*context, gradientNoise(64, 64));
  CompositeUniforms base = compositeCases().front().u;
  base.bgMode = 1;
  base.bgParam = {1.2f, 0.7f};
  struct Step {
    const char* name;
    std::function<void(CompositeUniforms&)> change;
    bool drawnAgain;
  };
  const auto device = [](CompositeUniforms& u, int mode) {
    u.frameMode = mode;
    u.frameRadius = 12;
    u.frameInset = {8, 14, 8, 20};
    u.contentOrigin = {u.clipOrigin.x + 8, u.clipOrigin.y + 14};
    u.contentSize = {u.clipSize.x - 16, u.clipSize.y - 34};
  };
  // Each step changes the frame before it; a kept surround that was not drawn again would show
  // the frame before's background, shadow or frame.
  const Step steps[] = {
      {"first frame", [](auto&) {}, true},
      {"zoomed in and sharpened",
       [](auto& u) {
         u.zoomScale = 2.2f, u.zoomCenter = {0.4f, 0.6f};
       },
       false},
      {"zoom in motion",
       [](auto& u) {
         u.blurStrength = 0.8f, u.blurVector = {0.01f, 0.006f}, u.blurTaps = 9;
       },
       false},
      {"later, on a still background", [](auto& u) { u.time = 7.5f; }, false},
      {"cropped",
       [](auto& u) {
         u.cropOrigin = {0.1f, 0.2f}, u.cropSize = {0.5f, 0.5f};
       },
       false},
      {"under the loupe",
       [](auto& u) {
         u.loupeCenter = {200, 20}, u.loupeRadius = 24, u.loupeMag = 2, u.loupePresence = 1;
       },
       false},
      {"out of the loupe", [](auto& u) { u.loupePresence = 0; }, false},
      {"background colour",
       [](auto& u) {
         u.bgColor0 = {0.1f, 0.9f, 0.2f, 1};
       },
       true},
      {"gradient's angle",
       [](auto& u) {
         u.bgParam = {-0.4f, 1.3f};
       },
       true},
      {"padding",
       [](auto& u) {
         u.contentOrigin = u.clipOrigin = {30, 18}, u.contentSize = u.clipSize = {180, 100};
       },
       true},
      {"corner radius", [](auto& u) { u.cornerRadius = 20; }, true},
      {"shadow", [](auto& u) { u.shadowRadius = 16, u.shadowOffsetY = 8, u.shadowOpacity = 0.7f; }, true},
      {"border",
       [](auto& u) {
         u.borderWidth = 3, u.borderColor = {1, 1, 1, 0.9f};
       },
       true},
      {"laptop frame", [&](auto& u) { device(u, 3); }, true},
      {"phone frame", [&](auto& u) { device(u, 5); }, true},
      {"frame's tint",
       [](auto& u) {
         u.frameTint = {0.8f, 0.5f, 0.3f, 0.6f};
       },
       true},
      {"no frame",
       [](auto& u) { u.frameMode = 0, u.contentOrigin = u.clipOrigin, u.contentSize = u.clipSize; }, true},
      {"canvas size",
       [](auto& u) {
         u.canvasSize = {200, 120};
       },
       true},
      {"mesh", [](auto& u) { u.bgMode = 3; }, false},
      {"the mesh a frame later", [](auto& u) { u.time += 1.0f / 30; }, false},
      {"image background", [](auto& u) { u.bgMode = 6; }, false},
      {"still aurora",
       [](auto& u) {
         u.bgMode = 4, u.bgParam = {0, 0};
       },
       true},
      {"the still aurora later", [](auto& u) { u.time += 2; }, false},
      {"moving aurora",
       [](auto& u) {
         u.bgParam = {0.3f, 0};
       },
       false},
      {"transparent", [](auto& u) { u.bgMode = 5; }, true},
  };
  BandCache bands;
  CompositeUniforms u = base;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(u);
    const int w = static_cast<int>(u.canvasSize.x), h = static_cast<int>(u.canvasSize.y);
    const gpu::GPUTexture& shownBackground = u.bgMode == 6 ? wallpaper : placeholder;
    const auto expected = target(w, h);
    const auto drawn = target(w, h);
    general->composite(u, screen, shownBackground, expected);
    const int before = bands.draws();
    kernels->composite(u, screen, shownBackground, drawn, &bands);
    EXPECT_FALSE(context->takeErrors());
    EXPECT_EQ(read(drawn), read(expected));
    EXPECT_EQ(bands.draws() - before, step.drawnAgain ? 1 : 0);
  }
}

// Planes of a picture with sharp colour edges: Y', Cb and Cr from the noise picture's channels.
struct TestPlanes {
  static constexpr int w = 120, h = 68;
  std::vector<std::uint8_t> y, cb, cr;
  TestPlanes() : y(w * h), cb((w / 2) * (h / 2)), cr((w / 2) * (h / 2)) {
    const PixelBuffer noise = gradientNoise(w, h);
    for (int i = 0; i < w * h; ++i) y[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(16 + noise.bytes[static_cast<std::size_t>(i) * 4 + 2] * 219 / 255);
    for (int j = 0; j < (w / 2) * (h / 2); ++j) {
      const std::size_t i = static_cast<std::size_t>(((j / (w / 2)) * 2 * w + (j % (w / 2)) * 2) * 4);
      cb[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(16 + noise.bytes[i] * 224 / 255);
      cr[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(16 + noise.bytes[i + 1] * 224 / 255);
    }
  }
  // Converted on the CPU, chroma shared by each 2 × 2 block.
  PixelBuffer converted(DecodedPlanes::Matrix m, bool fullRange) const {
    PixelBuffer p = PixelBuffer::make(w, h);
    for (int py = 0; py < h; ++py) {
      for (int px = 0; px < w; ++px) {
        const std::size_t c = static_cast<std::size_t>((py / 2) * (w / 2) + px / 2);
        const auto rgb = YCbCrConversion::reference(m, fullRange, y[static_cast<std::size_t>(py * w + px)], cb[c], cr[c]);
        std::uint8_t* out = &p.bytes[static_cast<std::size_t>(py * w + px) * 4];
        out[0] = rgb[2];
        out[1] = rgb[1];
        out[2] = rgb[0];
        out[3] = 255;
      }
    }
    return p;
  }
};

TEST_F(KernelSetTest, TheCompositeOfPlanesDrawsWhatTheCompositeOfTheConvertedPictureDraws) {
  auto general = KernelSet::compile(*context, [](std::string_view file) { return ShaderSources::program(file, 8, 8); });
  ASSERT_TRUE(general.has_value());
  constexpr int w = 240, h = 136;
  const TestPlanes planes;
  const auto plane = [&](const std::vector<std::uint8_t>& bytes, int pw, int ph) {
    auto t = gpu::GPUTexture::make2D(*context, pw, ph, gpu::PixelFormat::r8);
    EXPECT_TRUE(t && t->upload(bytes));
    return std::move(*t);
  };
  const auto luma = plane(planes.y, TestPlanes::w, TestPlanes::h);
  const auto cb = plane(planes.cb, TestPlanes::w / 2, TestPlanes::h / 2);
  const auto cr = plane(planes.cr, TestPlanes::w / 2, TestPlanes::h / 2);
  const auto placeholder = testing::uploaded(*context, testing::solidPicture(1, 1, {0, 0, 0, 255}));
  const auto background = testing::uploaded(*context, gradientNoise(64, 64));
  for (const auto& [matrix, fullRange] : {std::pair{DecodedPlanes::Matrix::bt709, false},
                                          std::pair{DecodedPlanes::Matrix::bt601, true}}) {
    SCOPED_TRACE(fullRange ? "601 full range" : "709 limited range");
    const ScreenPlanes screen{luma, cb, cr, YCbCrConversion::rows(matrix, fullRange)};
    const PixelBuffer reference = planes.converted(matrix, fullRange);
    const auto picture = testing::uploaded(*context, reference);
    // The conversion alone, texel for texel.
    const auto converted = target(TestPlanes::w, TestPlanes::h);
    ASSERT_TRUE(kernels->convertPlanes(screen, converted));
    const auto bytes = read(converted);
    int worst = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) worst = std::max(worst, std::abs(int(bytes[i]) - int(reference.bytes[i])));
    EXPECT_LE(worst, 1);
    for (const CompositeCase& c : compositeCases()) {
      SCOPED_TRACE(c.name);
      const gpu::GPUTexture& shownBackground = c.imageBackground ? background : placeholder;
      const auto expected = target(w, h);
      const auto drawn = target(w, h);
      general->composite(c.u, picture, shownBackground, expected);
      ASSERT_TRUE(kernels->composite(c.u, screen, shownBackground, drawn));
      // The sampler filters bytes in fixed point, the planes' composite in floats: on this noise,
      // which changes by up to the whole scale from one texel to the next, they part by a few
      // steps at the most, and by more than one in under one value of fifty.
      const auto a = read(expected), b = read(drawn);
      int worstPixel = 0;
      std::size_t apart = 0;
      for (std::size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(int(a[i]) - int(b[i]));
        worstPixel = std::max(worstPixel, d);
        if (d > 1) ++apart;
      }
      EXPECT_LE(worstPixel, 3);
      EXPECT_LE(apart * 50, a.size()) << apart << " of " << a.size();
    }
  }
  // A set that makes no programs for frames cannot read planes, nor convert them.
  const ScreenPlanes screen{luma, cb, cr, YCbCrConversion::rows(DecodedPlanes::Matrix::bt709, false)};
  EXPECT_FALSE(general->composite(compositeCases().front().u, screen, placeholder, target(w, h)));
  EXPECT_FALSE(general->convertPlanes(screen, target(TestPlanes::w, TestPlanes::h)));
}

// Where a thread that writes planes sharpens its whole block from one neighbourhood of texels,
// each pixel is the one the pixel's own reads give: over the picture's interior the planes drawn
// directly are those of the same kernels' picture (sharpened pixel by pixel) turned into planes,
// to the last code. Cases
// where neighbouring pixels' cells lie one texel apart on almost every row and column, a crop,
// a canvas of odd size whose last column and row are half blocks, and the planes of the decoder.
TEST_F(KernelSetTest, ABlockSharpenedFromOneNeighbourhoodIsSharpenedAsItsPixelsAreOneByOne) {
  const auto screen = testing::uploaded(*context, gradientNoise(120, 68));
  const auto placeholder = testing::uploaded(*context, testing::solidPicture(1, 1, {0, 0, 0, 255}));
  const TestPlanes decoded;
  const auto plane = [&](const std::vector<std::uint8_t>& bytes, int pw, int ph) {
    auto t = gpu::GPUTexture::make2D(*context, pw, ph, gpu::PixelFormat::r8);
    EXPECT_TRUE(t && t->upload(bytes));
    return std::move(*t);
  };
  const auto luma = plane(decoded.y, TestPlanes::w, TestPlanes::h);
  const auto cb = plane(decoded.cb, TestPlanes::w / 2, TestPlanes::h / 2);
  const auto cr = plane(decoded.cr, TestPlanes::w / 2, TestPlanes::h / 2);
  const ScreenPlanes screenPlanes{luma, cb, cr, YCbCrConversion::rows(DecodedPlanes::Matrix::bt709, false)};
  struct Case {
    const char* name;
    int w, h;
    std::function<void(CompositeUniforms&)> change;
    bool fromPlanes = false;
  };
  const auto zoomed = [](CompositeUniforms& u) {
    u.contentOrigin = u.clipOrigin = {20, 12};
    u.contentSize = u.clipSize = {200, 112};
    u.zoomScale = 2.2f;
    u.zoomCenter = {0.4f, 0.6f};
    u.sharpen = 1;
  };
  const std::vector<Case> cases = {
      {"zoomed in", 240, 136, zoomed},
      // 0.992 texels from one pixel to the next: the cells step on nearly every pixel.
      {"magnified by under one per cent", 240, 136,
       [](CompositeUniforms& u) {
         u.contentOrigin = u.clipOrigin = {59.5f, 33.5f};
         u.contentSize = u.clipSize = {121, 68.6f};
         u.sharpen = 1;
       }},
      {"cropped and zoomed, odd canvas", 241, 137,
       [&](CompositeUniforms& u) {
         zoomed(u);
         u.zoomScale = 1.3f;
         u.cropOrigin = {0.1f, 0.2f};
         u.cropSize = {0.5f, 0.5f};
       }},
      {"the decoder's planes", 240, 136, zoomed, true},
  };
  for (const auto format : {PlanarPicture::Format::yuv420p8, PlanarPicture::Format::yuv422p10}) {
    auto planar = PlanarConversion::make(*context, format);
    ASSERT_TRUE(planar);
    for (const Case& c : cases) {
      SCOPED_TRACE(fmt::format("{}; {}", c.name, format == PlanarPicture::Format::yuv420p8 ? "4:2:0" : "4:2:2"));
      CompositeUniforms u = flatCanvas(static_cast<float>(c.w), static_cast<float>(c.h));
      c.change(u);
      const auto variant = CompositeVariant::of(u, 120, 68);
      ASSERT_TRUE(variant && variant->sharpensByBlock);
      auto planes = planar->planes(c.w, c.h);
      ASSERT_TRUE(planes);
      const auto picture = target(c.w, c.h);
      if (c.fromPlanes) {
        ASSERT_TRUE(kernels->composite(u, screenPlanes, placeholder, picture));
        ASSERT_TRUE(kernels->composite(u, screenPlanes, placeholder, *planes));
      } else {
        kernels->composite(u, screen, placeholder, picture);
        ASSERT_TRUE(kernels->composite(u, screen, placeholder, *planes));
      }
      auto drawn = planar->readPlanes();
      auto expected = planar->convert(picture);
      ASSERT_TRUE(drawn && expected);
      // The interior's whole blocks: at the picture's anti-aliased edge the planes' kernel and the
      // picture's store round a colour apart now and then, by one code.
      const PixelArea interior = PassBounds::pictureInterior(u, c.w, c.h).middle;
      const int blockHeight = format == PlanarPicture::Format::yuv420p8 ? 2 : 1;
      const auto inside = [&](int x, int y) {
        return x >= interior.x && y >= interior.y && x + 2 <= interior.x + interior.width &&
               y + blockHeight <= interior.y + interior.height;
      };
      int apart = 0, compared = 0;
      for (int p = 0; p < 3; ++p) {
        for (int y = 0; y < (*drawn)->planeHeight(p); ++y) {
          for (int x = 0; x < (*drawn)->planeWidth(p); ++x) {
            const int bx = p == 0 ? x / 2 * 2 : x * 2, by = p == 0 ? y / blockHeight * blockHeight : y * blockHeight;
            if (!inside(bx, by)) continue;
            ++compared;
            apart += testing::planarSample(**drawn, p, x, y) != testing::planarSample(**expected, p, x, y);
          }
        }
      }
      EXPECT_EQ(apart, 0);
      EXPECT_GT(compared, interior.width * interior.height / 2);
    }
  }
}

TEST(CompositeVariantBlocks, ABlockIsSharpenedFromOneNeighbourhoodOnlyWhereEveryAxisIsMagnified) {
  const auto canvas = [] {
    CompositeUniforms u = flatCanvas(240, 136);
    u.contentOrigin = u.clipOrigin = {20, 12};
    u.contentSize = u.clipSize = {200, 112};
    u.sharpen = 1;
    return u;
  };
  struct Case {
    const char* name;
    std::function<void(CompositeUniforms&)> change;
    bool byBlock;
  };
  const Case cases[] = {
      {"magnified", [](auto&) {}, true},
      {"zoomed in further", [](auto& u) { u.zoomScale = 3; }, true},
      {"shrunk", [](auto& u) { u.contentSize = u.clipSize = {100, 56}; }, false},
      {"pixel for pixel", [](auto& u) { u.contentSize = u.clipSize = {120, 68}; }, false},
      {"magnified across, shrunk down", [](auto& u) { u.contentSize.y = u.clipSize.y = 60; }, false},
      {"magnified by a hair: too little sharpening to tell", [](auto& u) { u.contentSize = u.clipSize = {120.2f, 68.2f}; },
       false},
      {"not sharpened", [](auto& u) { u.sharpen = 0; }, false},
      {"motion blur", [](auto& u) { u.blurStrength = 0.5f, u.blurTaps = 9, u.blurVector = {0.01f, 0.006f}; }, false},
      {"loupe", [](auto& u) { u.loupeRadius = 30, u.loupeMag = 2, u.loupePresence = 1; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompositeUniforms u = canvas();
    c.change(u);
    const auto variant = CompositeVariant::of(u, 120, 68);
    ASSERT_TRUE(variant);
    EXPECT_EQ(variant->sharpensByBlock, c.byBlock);
    CompositeVariant interior = variant->recordingOnly(u, {40, 30, 100, 60});
    interior.output = CompositeVariant::Output::planes420;
    EXPECT_EQ(interior.defines().find("SHARPENS_BY_BLOCK") != std::string::npos, c.byBlock);
    // Only the interior's planes: the picture's interior, the ring and the surround read pixel by pixel.
    EXPECT_EQ(variant->withoutRecording().defines().find("SHARPENS_BY_BLOCK"), std::string::npos);
    interior.output = CompositeVariant::Output::picture;
    EXPECT_EQ(interior.defines().find("SHARPENS_BY_BLOCK"), std::string::npos);
  }
}

TEST_F(KernelSetTest, RecordOffsetsMatchTheShaderLayout) {
  struct Field {
    const char* kernel;
    const char* name;
    std::size_t offset;
  };
  const Field fields[] = {
      {"composite", "CompositeBlock.bgColor3", offsetof(CompositeUniforms, bgColor3)},
      {"composite", "CompositeBlock.frameInset", offsetof(CompositeUniforms, frameInset)},
      {"composite", "CompositeBlock.bgParam", offsetof(CompositeUniforms, bgParam)},
      {"composite", "CompositeBlock.frameRadius", offsetof(CompositeUniforms, frameRadius)},
      {"composite", "CompositeBlock.bgMode", offsetof(CompositeUniforms, bgMode)},
      {"composite", "CompositeBlock.shadowOpacity", offsetof(CompositeUniforms, shadowOpacity)},
      {"composite", "CompositeBlock.loupeCenter", offsetof(CompositeUniforms, loupeCenter)},
      {"composite", "CompositeBlock.innerRadius", offsetof(CompositeUniforms, innerRadius)},
      {"composite", "CompositeBlock.cropSize", offsetof(CompositeUniforms, cropSize)},
      {"cursorOverlay", "CursorBlock.position", offsetof(CursorUniforms, position)},
      {"cursorOverlay", "CursorBlock.clickOpacity", offsetof(CursorUniforms, clickOpacity)},
      {"cursorOverlay", "CursorBlock.velocity", offsetof(CursorUniforms, velocity)},
      {"cameraOverlay", "CameraBlock.mirrored", offsetof(CameraUniforms, mirrored)},
      {"cameraOverlay", "CameraBlock.cropOrigin", offsetof(CameraUniforms, cropOrigin)},
      {"cameraOverlay", "CameraBlock.useMatte", offsetof(CameraUniforms, useMatte)},
      {"cameraOverlay", "CameraBlock.grade0", offsetof(CameraUniforms, grade0)},
      {"cameraOverlay", "CameraBlock.useLUT", offsetof(CameraUniforms, useLUT)},
      {"blitLayer", "BlitBlock.size", offsetof(BlitUniforms, size)},
      {"blitLayer", "BlitBlock.opacity", offsetof(BlitUniforms, opacity)},
      {"regionEffect", "RegionBlock.radius", offsetof(RegionUniforms, radius)},
      {"regionEffect", "RegionBlock.mode", offsetof(RegionUniforms, mode)},
  };
  for (const auto& field : fields) {
    const gpu::GPUProgram* program = kernels->program(field.kernel);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->uniformOffset(field.name), static_cast<int>(field.offset)) << field.name;
  }
}

TEST(DispatchRule, RoundsGroupsUpToCoverEveryPixel) {
  EXPECT_EQ(DispatchRule::groups(1001, 3, 32, 1024), (DispatchRule::Groups{32, 32, 32, 1}));
  EXPECT_EQ(DispatchRule::groups(64, 36, 8, 64), (DispatchRule::Groups{8, 8, 8, 5}));
  EXPECT_EQ(DispatchRule::groups(0, 10, 8, 64).groupsX, 0);
  EXPECT_EQ(DispatchRule::groups(10, 10, 64, 32).threadsY, 1);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace kernel_set_block_tests {

// The areas the planes are converted over: widened to whole chroma blocks, never past the
// picture, whose odd last column or row is a block of its own.
TEST(KernelSetBlocks, AreasAreWidenedToWholeBlocksWithinThePicture) {
  const PixelArea quad = KernelSet::blockOf(PlanarPicture::Format::yuv420p8);
  const PixelArea pair = KernelSet::blockOf(PlanarPicture::Format::yuv422p10);
  EXPECT_EQ(quad, (PixelArea{0, 0, 2, 2}));
  EXPECT_EQ(pair, (PixelArea{0, 0, 2, 1}));
  struct Case {
    PixelArea area, block;
    int width, height;
    PixelArea expected;
  };
  const Case cases[] = {
      {{3, 5, 4, 3}, quad, 100, 60, {2, 4, 6, 4}},
      {{3, 5, 4, 3}, pair, 100, 60, {2, 5, 6, 3}},
      {{10, 10, 4, 4}, quad, 100, 60, {10, 10, 4, 4}},
      // Cut by the picture's edges, an odd one included.
      {{-6, -3, 10, 10}, quad, 99, 59, {0, 0, 4, 8}},
      {{95, 55, 20, 20}, quad, 99, 59, {94, 54, 5, 5}},
      {{200, 10, 5, 5}, quad, 100, 60, {}},
      {{}, quad, 100, 60, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KernelSet::toBlocks(c.area, c.block, c.width, c.height), c.expected)
        << c.area.x << "," << c.area.y << " " << c.area.width << "x" << c.area.height;
  }
}

}  // namespace kernel_set_block_tests
}  // namespace vx
