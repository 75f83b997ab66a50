// The composite's interior drawn on the CPU against the GPU program it stands in for: the whole
// frame written as planes both ways from a noise picture (every rounding shows) must agree within
// a code, for the picture fitted into a margin (bilinear), zoomed or magnified (sharpened), shown
// pixel for pixel (texels copied), and under a moving camera (the motion blur's taps, their sweep
// a fraction of a texel or several, reaching past the picture's edge); and the preview's BGRA
// picture drawn both ways within a byte.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/Project/DemoProject.h"
#include "render/Export/PlanarConversion.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/InteriorPlanes.h"
#include "render/GPU/UniformFilling.h"
#include "render/Layers/LayerRasterizer.h"
#include "tests/render/GPU/FramePlanes.h"
#include "tests/render/GPU/PlanesComparison.h"
#include "tests/render/GPU/RendererSuite.h"
#include "tests/support/DesktopPicture.h"
#include "tests/support/NoisePicture.h"

namespace vx {
namespace interior_planes_tests {

constexpr int kWidth = 320, kHeight = 180;

PixelBuffer noise(int width, int height) { return testing::noisePicture(width, height, 4242); }

struct Case {
  const char* name;
  int screenWidth, screenHeight;
  RectF content;
  double zoom;
  PointF centre;
  // The variant's paths the case is meant to take.
  bool sharpens, exact;
  // The camera's speed, a share of full speed (the motion blur).
  double velocity = 0;
};

const Case kCases[] = {
    {"fitted into a margin, scaled down", 400, 225, {17, 9, 286, 161}, 1.0, {0.5, 0.5}, false, false},
    {"zoomed, sharpened", 320, 180, {16, 10, 288, 160}, 1.9, {0.37, 0.61}, true, false},
    {"a small picture magnified", 160, 90, {20, 12, 280, 158}, 1.0, {0.5, 0.5}, true, false},
    {"pixel for pixel, offset", 320, 180, {0, 0, 320, 180}, 1.0, {0.5, 0.5}, false, true},
    {"zoom moving fast, blurred", 320, 180, {16, 10, 288, 160}, 1.9, {0.37, 0.61}, true, false, 1.0},
    {"zoom moving slowly, blurred less than a texel",
     400,
     225,
     {16, 10, 288, 160},
     1.6,
     {0.45, 0.5},
     true,
     false,
     0.05},
    {"fitted and moving, taps past the edge",
     400,
     225,
     {17, 9, 286, 161},
     1.0,
     {0.5, 0.5},
     false,
     false,
     0.4},
};

// The record of a frame drawn as case `c` has it.
CompositeUniforms caseRecord(const Case& c) {
  DemoProject project;
  project.export_.includeWatermark = false;
  FrameState state(1.0, {kWidth, kHeight}, {c.screenWidth, c.screenHeight});
  state.contentRect = state.clipRect = c.content;
  state.camera.scale = c.zoom;
  state.camera.center = {c.centre.x, c.centre.y};
  state.camera.motionBlur = 1;
  state.camera.velocity = c.velocity;
  if (c.exact) {
    // Flat: no corners, border or shadow; the picture moved by whole texels.
    project.screen = ScreenStyle::flat();
    state.camera.center = {0.5 + 3.0 / c.screenWidth, 0.5 - 2.0 / c.screenHeight};
  }
  CompositeUniforms u = UniformFilling::composite(state, project);
  if (c.exact) u.cornerRadius = 0;
  return u;
}

class InteriorPlanesTest : public testing::RendererSuite<InteriorPlanesTest, ::testing::TestWithParam<Case>> {
};

// A noise picture for the pointer and the layers to be drawn over, with what both routes need.
struct OverScene {
  KernelSet kernels;
  PixelBuffer pixels;
  gpu::GPUTexture screen, picture, blank;
};
std::optional<OverScene> overScene(GLRenderer& renderer) {
  renderer.setCompositesPlanes(true);
  auto kernels = KernelSet::compile(renderer.device());
  PixelBuffer pixels = noise(400, 225);
  auto screen = renderer.texture(pixels);
  auto picture = renderer.makeTexture(kWidth, kHeight);
  auto blank = renderer.makeTexture(1, 1);
  if (!kernels || !screen || !picture || !blank) return std::nullopt;
  return OverScene{std::move(*kernels), std::move(pixels), std::move(*screen), std::move(*picture),
                   std::move(*blank)};
}

// Whether the composite on the CPU from `pixels` draws the pointer's passes and the layers with
// the interior (else a comparison of frames shows only their own passes).
bool drawnByCPU(GLRenderer& renderer, const KernelSet& kernels, const FrameState& state,
                const DemoProject& project, const gpu::GPUTexture& screen, const gpu::GPUTexture& blank,
                const PixelBuffer& pixels, std::span<const CursorUniforms> passes,
                std::span<const LayerPixels::Layer> layers = {}) {
  PointerOverInterior over{.passes = passes, .layers = layers, .drawn = false, .within = {}};
  auto planar = PlanarConversion::make(renderer.device(), PlanarPicture::Format::yuv420p8);
  EXPECT_TRUE(planar);
  auto planes = planar->planes(kWidth, kHeight);
  EXPECT_TRUE(planes);
  EXPECT_TRUE(kernels.composite(UniformFilling::composite(state, project), screen, blank, *planes, nullptr,
                                &pixels, {}, &over));
  return over.drawn;
}

// What each case's comparison draws from: kernels of its own, the case's record and paths, its
// noise picture in memory and as a texture, and a blank background.
struct CaseScene {
  std::optional<KernelSet> kernels;
  CompositeUniforms u;
  std::optional<CompositeVariant> variant;
  PixelBuffer pixels;
  std::optional<gpu::GPUTexture> screen, blank;
};
std::optional<CaseScene> caseScene(GLRenderer& renderer, const Case& c) {
  CaseScene scene;
  auto kernels = KernelSet::compile(renderer.device());
  scene.u = caseRecord(c);
  scene.variant = CompositeVariant::of(scene.u, c.screenWidth, c.screenHeight);
  scene.pixels = noise(c.screenWidth, c.screenHeight);
  auto screen = renderer.texture(scene.pixels);
  auto blank = renderer.makeTexture(1, 1);
  if (!kernels || !scene.variant || !screen || !blank) return std::nullopt;
  scene.kernels.emplace(std::move(*kernels));
  scene.screen.emplace(std::move(*screen));
  scene.blank.emplace(std::move(*blank));
  return scene;
}

TEST_P(InteriorPlanesTest, PlanesAgreeWithTheGPUProgramWithinACode) {
  ASSERT_TRUE(shared);
  GLRenderer& renderer = *shared;
  const Case& c = GetParam();
  auto scene = caseScene(renderer, c);
  ASSERT_TRUE(scene);
  auto& [kernels, u, variant, pixels, screen, blank] = *scene;
  EXPECT_EQ(variant->sharpen, c.sharpens);
  EXPECT_EQ(variant->exactFetch, c.exact);
  EXPECT_EQ(variant->motionBlur, c.velocity > 0);

  const auto draw = [&](const PixelBuffer* onCPU) {
    return testing::compositePlanes(renderer, *kernels, u, *screen, *blank, kWidth, kHeight, onCPU);
  };
  const auto gpu = draw(nullptr);
  const auto cpu = draw(&pixels);

  // The CPU draws the interior of this frame (else the comparison below proves nothing).
  const PassBounds::PictureInterior interior = PassBounds::pictureInterior(u, kWidth, kHeight);
  const PixelArea area{(interior.middle.x + 1) & ~1, (interior.middle.y + 1) & ~1,
                       (interior.middle.width - 2) & ~1, (interior.middle.height - 2) & ~1};
  variant->output = CompositeVariant::Output::planes420;
  InteriorPlanes::Planes alone;
  ASSERT_TRUE(InteriorPlanes::draw(u, variant->recordingOnly(u, area), pixels, area, alone));

  const auto [worst, differing] = testing::codeDifference(*gpu, *cpu);
  EXPECT_LE(worst, 1) << differing << " codes differ";
  // The CPU's own interior is what the frame holds there.
  testing::expectLumaOver(*cpu, area, alone.luma);
}

// ProRes's 4:2:2 10-bit planes from the same rows of bytes: a byte's step in one channel moves a
// 10-bit code by up to four, so the program's and the CPU's agree within that where they agree
// within a code in 8 bits.
constexpr int kTenBitCodesOfAByte = 4;

TEST_P(InteriorPlanesTest, TenBitPlanesAgreeWithTheGPUProgramWithinAByte) {
  ASSERT_TRUE(shared);
  GLRenderer& renderer = *shared;
  const Case& c = GetParam();
  auto scene = caseScene(renderer, c);
  ASSERT_TRUE(scene);
  auto& [kernels, u, variant, pixels, screen, blank] = *scene;
  const auto draw = [&](const PixelBuffer* onCPU) {
    return testing::compositePlanesInMemory(renderer.device(), *kernels, u, *screen, *blank, kWidth, kHeight,
                                            onCPU, PlanarPicture::Format::yuv422p10);
  };
  const PlanarPicture gpu = draw(nullptr);
  const PlanarPicture cpu = draw(&pixels);

  const PassBounds::PictureInterior interior = PassBounds::pictureInterior(u, kWidth, kHeight);
  const PixelArea area{(interior.middle.x + 1) & ~1, (interior.middle.y + 1) & ~1,
                       (interior.middle.width - 2) & ~1, (interior.middle.height - 2) & ~1};
  variant->output = CompositeVariant::Output::planes422p10;
  PlanarPicture alone = PlanarPicture::make(PlanarPicture::Format::yuv422p10, area.width, area.height);
  const InteriorPlanes::Window10 into{alone.planes[0].data(),
                                      alone.planes[1].data(),
                                      alone.planes[2].data(),
                                      static_cast<std::size_t>(alone.bytesPerRow[0]),
                                      static_cast<std::size_t>(alone.bytesPerRow[1]),
                                      static_cast<std::size_t>(alone.bytesPerRow[2])};
  InteriorPlanes::Scratch scratch;
  ASSERT_TRUE(InteriorPlanes::draw(u, variant->recordingOnly(u, area), pixels, area, into, scratch));

  const auto [worst, differing] = testing::codeDifference10(gpu, cpu);
  EXPECT_LE(worst, kTenBitCodesOfAByte) << differing << " codes differ";
  // The CPU's own interior is what the frame holds there, word for word.
  for (int y = 0; y < area.height; ++y) {
    const std::uint8_t* frame = cpu.planes[0].data() +
                                static_cast<std::size_t>(area.y + y) * cpu.bytesPerRow[0] +
                                2 * static_cast<std::size_t>(area.x);
    const std::uint8_t* own = alone.planes[0].data() + static_cast<std::size_t>(y) * alone.bytesPerRow[0];
    ASSERT_TRUE(std::equal(own, own + 2 * area.width, frame)) << "row " << y;
  }
}

// The largest difference of two BGRA pictures of one size, byte by byte, and how many differ.
std::pair<int, int> byteDifference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  int worst = 0, differing = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const int d = std::abs(int(a[i]) - int(b[i]));
    worst = std::max(worst, d);
    differing += d > 0;
  }
  return {worst, differing};
}

// The preview's BGRA picture from the same rows of bytes.
TEST_P(InteriorPlanesTest, PictureAgreesWithTheGPUProgramWithinAByte) {
  ASSERT_TRUE(shared);
  GLRenderer& renderer = *shared;
  const Case& c = GetParam();
  auto scene = caseScene(renderer, c);
  ASSERT_TRUE(scene);
  auto& [kernels, u, variant, pixels, screen, blank] = *scene;
  const auto draw = [&](const PixelBuffer* onCPU) {
    auto picture = renderer.makeTexture(kWidth, kHeight);
    EXPECT_TRUE(picture);
    kernels->composite(u, *screen, *blank, *picture, nullptr, onCPU);
    auto bytes = picture->readBack();
    EXPECT_TRUE(bytes);
    return bytes ? *bytes : std::vector<std::uint8_t>{};
  };
  const auto gpu = draw(nullptr);
  const auto cpu = draw(&pixels);
  ASSERT_EQ(gpu.size(), cpu.size());

  const PassBounds::PictureInterior interior = PassBounds::pictureInterior(u, kWidth, kHeight);
  const PixelArea area{(interior.middle.x + 1) & ~1, (interior.middle.y + 1) & ~1,
                       (interior.middle.width - 2) & ~1, (interior.middle.height - 2) & ~1};
  std::vector<std::uint8_t> alone(static_cast<std::size_t>(area.width) * area.height * 4);
  InteriorPlanes::Scratch scratch;
  ASSERT_TRUE(InteriorPlanes::draw(u, variant->recordingOnly(u, area), pixels, area,
                                   InteriorPlanes::PictureWindow{alone.data(), std::size_t(area.width) * 4},
                                   scratch));

  const auto [worst, differing] = byteDifference(gpu, cpu);
  EXPECT_LE(worst, 1) << differing << " bytes differ";
  // The CPU's own interior is what the frame holds there, byte for byte.
  for (int y = 0; y < area.height; ++y) {
    const auto row = cpu.begin() + (static_cast<std::ptrdiff_t>(area.y + y) * kWidth + area.x) * 4;
    ASSERT_TRUE(std::equal(row, row + area.width * 4,
                           alone.begin() + static_cast<std::ptrdiff_t>(y) * area.width * 4))
        << "row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InteriorPlanesTest, ::testing::ValuesIn(kCases), testing::caseName<Case>);

// Through the renderer, with a blur overlay and mask redactions changing the picture before the
// composite (one on the picture's edge): the CPU draws them and the interior from them, and the
// passes around it that read a changed texel read the picture with them, so that the frame is the
// program's own there, for a picture fitted, zoomed, and under a moving zoom (whose taps read
// changed texels further away). The preview's BGRA picture likewise: the CPU draws the effects over
// the whole picture in memory and the interior from it, the passes on the GPU read the picture
// with them, and every byte is within one of the program's, covers and all.
TEST_F(InteriorPlanesTest, RegionEffectsAreDrawnAsTheProgramDrawsThem) {
  ASSERT_TRUE(shared);
  GLRenderer& renderer = *shared;
  renderer.setCompositesPlanes(true);
  DemoProject project;
  project.export_.includeWatermark = false;
  struct Framing {
    double zoom, velocity;
    int pictureWidth, canvasScale;
  };
  // The moving one's sweep (a share of the canvas) reaches several pixels beyond what the texels
  // around a changed one would tell: a larger canvas, on a picture of many texels a pixel.
  for (const Framing& f :
       {Framing{1.0, 0.0, 400, 1}, Framing{1.7, 0.0, 400, 1}, Framing{1.2, 1.0, 2400, 3}}) {
    const auto [zoom, velocity, pictureWidth, scale] = f;
    SCOPED_TRACE(::testing::Message() << zoom << " moving at " << velocity);
    const int width = kWidth * scale, height = kHeight * scale;
    const PixelBuffer pixels = noise(pictureWidth, pictureWidth * 9 / 16);
    auto screen = renderer.texture(pixels);
    auto picture = renderer.makeTexture(width, height);
    ASSERT_TRUE(screen && picture);
    FrameState state(1.0, {width, height}, {pixels.width, pixels.height});
    state.contentRect = state.clipRect = {17.0 * scale, 9.0 * scale, 286.0 * scale, 161.0 * scale};
    state.camera.scale = zoom;
    state.camera.center = {0.45, 0.55};
    state.camera.motionBlur = 1;
    state.camera.velocity = velocity;
    Overlay blur;
    blur.kind = OverlayKind::blur({0.3, 0.35, 0.2, 0.15}, 6);
    blur.start = 0;
    blur.duration = 5;
    state.visibleOverlays = {blur};
    ActiveRedaction mask;
    mask.rect = {0.55, 0.5, 0.15, 0.08};
    mask.style = RedactionStyle::mask;
    // Another on the picture's edge, which the pass around the interior reads.
    ActiveRedaction edge = mask;
    edge.rect = {0.0, 0.02, 0.12, 0.1};
    state.redactions = {mask, edge};
    const auto draw = [&](const PixelBuffer* onCPU) {
      return testing::framePlanes(renderer, state, project, *screen, *picture, onCPU);
    };
    const auto gpu = draw(nullptr);
    const auto cpu = draw(&pixels);
    int worst = 0, differing = 0;
    for (int p = 0; p < 3; ++p) {
      for (int y = 0; y < gpu->planeHeight(p); ++y) {
        for (int x = 0; x < gpu->planeWidth(p); ++x) {
          const std::size_t at = static_cast<std::size_t>(y) * gpu->bytesPerRow[p] + x;
          const int d = std::abs(int(gpu->planes[p][at]) - int(cpu->planes[p][at]));
          worst = std::max(worst, d);
          differing += d > 0;
        }
      }
    }
    EXPECT_LE(worst, 1) << differing << " codes differ";

    // Each into a picture of its own, so that nothing the other drew shows through.
    const auto drawPicture = [&](const PixelBuffer* onCPU) {
      auto into = renderer.makeTexture(width, height);
      EXPECT_TRUE(into && renderer.render(state, project, {.screen = &*screen, .screenPixels = onCPU}, *into,
                                          PreviewRenderPolicy::waitsForGPU));
      if (!into) return std::vector<std::uint8_t>{};
      auto bytes = into->readBack();
      EXPECT_TRUE(bytes);
      return bytes ? *bytes : std::vector<std::uint8_t>{};
    };
    const auto gpuPicture = drawPicture(nullptr);
    const auto cpuPicture = drawPicture(&pixels);
    ASSERT_EQ(gpuPicture.size(), cpuPicture.size());
    const auto [worstByte, differingBytes] = byteDifference(gpuPicture, cpuPicture);
    EXPECT_LE(worstByte, 1) << differingBytes << " bytes differ";
  }
}

// The pointer over an interior the CPU draws is drawn with it, as its own pass draws it over the
// picture turned into planes: each shape, moving (its copies along the velocity), with each click
// effect, the click apart from the pointer (two passes), and across the picture's edge, where its
// own pass draws what lies outside the interior. On the background alone it is its pass's.
TEST_F(InteriorPlanesTest, PointerOverTheInteriorIsDrawnAsItsPassDrawsIt) {
  ASSERT_TRUE(shared);
  GLRenderer& renderer = *shared;
  auto scene = overScene(renderer);
  ASSERT_TRUE(scene);
  auto& [kernels, pixels, screen, picture, blank] = *scene;
  struct Pointer {
    CursorStyle style;
    ClickEffect click;
    VectorF velocity;
    PointF at;
    std::optional<PointF> clickAt;
    RectF content = {17, 9, 286, 161};
    bool drawnByCPU = true;
  };
  const PointF at{151.3, 83.7};
  const Pointer kPointers[] = {
      {CursorStyle::native, ClickEffect::none, {}, at, {}},
      {CursorStyle::circle, ClickEffect::ripple, {}, at, at},
      {CursorStyle::filled, ClickEffect::prism, {9, -4}, at, at},
      {CursorStyle::outline, ClickEffect::pulse, {}, at, PointF{139.5, 91.2}},
      {CursorStyle::glow, ClickEffect::ring, {-3, 2}, at, at},
      {CursorStyle::minimal, ClickEffect::none, {14, 6}, at, {}},
      // Across the rounded corner and the top edge, half of it over the background.
      {CursorStyle::native, ClickEffect::ripple, {}, {21, 20}, PointF{150, 12}},
      {CursorStyle::native, ClickEffect::none, {}, {30, 30}, {}, {100, 60, 200, 110}, false},
  };
  for (const Pointer& pointer : kPointers) {
    SCOPED_TRACE(::testing::Message()
                 << static_cast<int>(pointer.style) << " clicking " << static_cast<int>(pointer.click));
    DemoProject project;
    project.export_.includeWatermark = false;
    project.cursor.style = pointer.style;
    FrameState state(1.0, {kWidth, kHeight}, {pixels.width, pixels.height});
    state.contentRect = state.clipRect = pointer.content;
    state.cursorCanvasPoint = pointer.at;
    state.cursorSizePx = 28;
    state.cursorOpacity = 1;
    state.cursorBlur = pointer.velocity;
    if (pointer.clickAt) {
      state.activeClick = ActiveClick{{0.5, 0.5}, 0.4, pointer.click};
      state.clickCanvasPoint = pointer.clickAt;
      state.clickRadiusPx = 18;
      state.clickOpacity = 0.8;
    }
    const auto [worst, differing] =
        testing::codeDifference(*testing::framePlanes(renderer, state, project, screen, picture, nullptr),
                                *testing::framePlanes(renderer, state, project, screen, picture, &pixels));
    EXPECT_LE(worst, 1) << differing << " codes differ";

    // Whether the CPU drew it (else the comparison above shows only the pointer's own pass).
    const std::vector<CursorUniforms> passes = UniformFilling::cursorPasses(state, project);
    ASSERT_EQ(passes.size(), !pointer.clickAt || pointer.clickAt == pointer.at ? 1u : 2u);
    EXPECT_EQ(drawnByCPU(renderer, kernels, state, project, screen, blank, pixels, passes),
              pointer.drawnByCPU);
  }
}

// Layers over an interior the CPU draws are drawn with it, as their passes draw them over the
// picture turned into planes: a caption, a callout stretched and faded by its entrance (a picture
// read between its texels), one across the picture's edge (its pass drawing what lies outside the
// interior), and a caption under the pointer. On the background alone a layer is its pass's.
TEST_F(InteriorPlanesTest, LayersOverTheInteriorAreDrawnAsTheirPassesDrawThem) {
  ASSERT_TRUE(shared);
  GLRenderer& renderer = *shared;
  auto scene = overScene(renderer);
  ASSERT_TRUE(scene);
  auto& [kernels, pixels, screen, picture, blank] = *scene;
  struct Layers {
    const char* name;
    bool caption;
    std::optional<PointF> callout;
    OverlayAnimation entrance;
    bool pointer;
    bool drawnByCPU;
  };
  const Layers kLayers[] = {
      {"caption", true, {}, OverlayAnimation::none, false, true},
      {"callout scaling in", false, PointF{0.45, 0.4}, OverlayAnimation::scale, false, true},
      {"callout fading in across the edge", false, PointF{0.03, 0.3}, OverlayAnimation::fade, false, true},
      {"caption under the pointer", true, {}, OverlayAnimation::none, true, true},
      {"callout on the background", false, PointF{0.5, -0.05}, OverlayAnimation::none, false, false},
  };
  for (const Layers& c : kLayers) {
    SCOPED_TRACE(c.name);
    DemoProject project;
    project.export_.includeWatermark = false;
    FrameState state(0.1, {kWidth, kHeight}, {pixels.width, pixels.height});
    state.contentRect = state.clipRect = {17, 9, 286, 161};
    if (c.caption) {
      project.captions.isEnabled = true;
      state.captionCue = CaptionCue(UUID::random(), 0, 2, "Click Export to finish", {});
    }
    if (c.callout) {
      Overlay callout;
      callout.kind = OverlayKind::callout("Saved");
      callout.duration = 4;
      callout.position = {c.callout->x, c.callout->y};
      callout.fontSize = 0.06;
      callout.color = RGBAColor::white();
      callout.animationIn = c.entrance;
      callout.animationDuration = 0.5;
      state.visibleOverlays = {callout};
    }
    if (c.pointer) {
      state.cursorCanvasPoint = PointF{160, 150};
      state.cursorSizePx = 28;
      state.cursorOpacity = 1;
    }
    const auto [worst, differing] =
        testing::codeDifference(*testing::framePlanes(renderer, state, project, screen, picture, nullptr),
                                *testing::framePlanes(renderer, state, project, screen, picture, &pixels));
    EXPECT_LE(worst, 1) << differing << " codes differ";

    // Whether the CPU drew them (else the comparison above shows only the layers' own passes).
    LayerRasterizer rasterizer;
    const auto layers = rasterizer.layers(state, project);
    ASSERT_EQ(layers.size(), (c.caption ? 1u : 0u) + (c.callout ? 1u : 0u));
    std::vector<LayerPixels::Layer> layerPixels;
    for (const auto& layer : layers) {
      layerPixels.push_back({UniformFilling::blit(kWidth, kHeight, layer.rect, layer.opacity),
                             &layer.picture->pixels, layer.picture->key});
    }
    EXPECT_EQ(drawnByCPU(renderer, kernels, state, project, screen, blank, pixels,
                         UniformFilling::cursorPasses(state, project), layerPixels),
              c.drawnByCPU);
  }
}

TEST(InteriorPlanes, LeavesAreasOffTheBlockGridAndOtherPathsToTheProgram) {
  CompositeUniforms u;
  u.canvasSize = {64, 36};
  u.contentSize = {64, 36};
  CompositeVariant inside;
  inside.pixels = CompositeVariant::Pixels::recordingOnly;
  inside.output = CompositeVariant::Output::planes420;
  const PixelBuffer pixels = noise(64, 36);
  InteriorPlanes::Planes out;
  EXPECT_TRUE(InteriorPlanes::draw(u, inside, pixels, {2, 2, 10, 8}, out));
  EXPECT_FALSE(InteriorPlanes::draw(u, inside, pixels, {1, 2, 10, 8}, out));
  EXPECT_FALSE(InteriorPlanes::draw(u, inside, pixels, {2, 2, 9, 8}, out));
  EXPECT_FALSE(InteriorPlanes::draw(u, inside, PixelBuffer{}, {2, 2, 10, 8}, out));
  for (auto change :
       {+[](CompositeVariant& v) { v.loupe = true; }, +[](CompositeVariant& v) { v.planes = true; },
        +[](CompositeVariant& v) { v.output = CompositeVariant::Output::planes422p10; },
        +[](CompositeVariant& v) { v.pixels = CompositeVariant::Pixels::any; }}) {
    CompositeVariant other = inside;
    change(other);
    EXPECT_FALSE(InteriorPlanes::draws(other));
    EXPECT_FALSE(InteriorPlanes::draw(u, other, pixels, {2, 2, 10, 8}, out));
  }
  // A blur whose record holds fewer than two taps is one the kernel cannot draw either.
  CompositeVariant blurred = inside;
  blurred.motionBlur = true;
  EXPECT_FALSE(InteriorPlanes::draw(u, blurred, pixels, {2, 2, 10, 8}, out));
  u.blurTaps = 9;
  u.blurStrength = 0.5f;
  EXPECT_TRUE(InteriorPlanes::draw(u, blurred, pixels, {2, 2, 10, 8}, out));
}

// Rows kept from one call to the next hold an earlier picture, area and path: none of it may show.
// Every case drawn after every other with one scratch, over a narrow area, then a wider one from
// the rows where it ended (those the rows kept last read) and over the whole interior, each from
// a picture of its own, is byte for byte the case drawn afresh.
TEST(InteriorPlanes, KeptRowsShowNothingOfTheCallBefore) {
  InteriorPlanes::Scratch scratch;
  InteriorPlanes::Planes kept, fresh;
  const PixelArea areas[] = {{40, 30, 120, 60}, {20, 86, 280, 60}, {20, 14, 280, 150}};
  unsigned seed = 1;
  for (const Case& before : kCases) {
    for (const Case& c : kCases) {
      for (const Case* drawn : {&before, &c}) {
        const CompositeUniforms u = caseRecord(*drawn);
        auto variant = CompositeVariant::of(u, drawn->screenWidth, drawn->screenHeight);
        ASSERT_TRUE(variant);
        variant->output = CompositeVariant::Output::planes420;
        for (const PixelArea& area : areas) {
          const PixelBuffer pixels = testing::noisePicture(drawn->screenWidth, drawn->screenHeight, seed++);
          const CompositeVariant inside = variant->recordingOnly(u, area);
          ASSERT_TRUE(InteriorPlanes::draw(u, inside, pixels, area, kept, scratch)) << drawn->name;
          ASSERT_TRUE(InteriorPlanes::draw(u, inside, pixels, area, fresh)) << drawn->name;
          EXPECT_EQ(kept.luma, fresh.luma) << before.name << ", then " << drawn->name;
          EXPECT_EQ(kept.cb, fresh.cb) << before.name << ", then " << drawn->name;
          EXPECT_EQ(kept.cr, fresh.cr) << before.name << ", then " << drawn->name;
        }
      }
    }
  }
}

// Blocks whose texels hold one colour are filled with its bytes and codes: the same planes as
// working every block out, for every path (bilinear, sharpened, texel for texel, blurred), areas
// of widths off the blocks' grid, pictures of odd sizes, and the pointer's rows drawn over them.
TEST(InteriorPlanes, FlatBlocksFilledGiveThePlanesOfEveryBlockWorkedOut) {
  const PixelArea areas[] = {{16, 10, 288, 160}, {40, 30, 38, 60}, {2, 4, 318, 174}, {18, 12, 66, 2}};
  const InteriorPlanes::RowOverlay overlay = [](int x, int y, int n, std::uint8_t* r, std::uint8_t* g,
                                                std::uint8_t* b) {
    // A flat box and a ramp over part of the rows.
    for (int i = 0; i < n; ++i) {
      const int column = x + i;
      if (y >= 60 && y < 100 && column >= 96 && column < 160) r[i] = g[i] = b[i] = 200;
      if (y >= 110 && y < 120 && column >= 70 && column < 250) r[i] = static_cast<std::uint8_t>(column);
    }
  };
  InteriorPlanes::Scratch scratch, everyBlock;
  std::uint32_t seed = 11;
  for (const Case& c : kCases) {
    for (const bool oddPicture : {false, true}) {
      const int across = c.screenWidth + (oddPicture ? 1 : 0), down = c.screenHeight + (oddPicture ? 1 : 0);
      const CompositeUniforms u = caseRecord(c);
      auto variant = CompositeVariant::of(u, across, down);
      ASSERT_TRUE(variant);
      variant->output = CompositeVariant::Output::planes420;
      const PixelBuffer pixels = testing::desktopPicture(across, down, seed++);
      for (const PixelArea& area : areas) {
        for (const bool over : {false, true}) {
          const CompositeVariant inside = variant->recordingOnly(u, area);
          const InteriorPlanes::RowOverlay drawn = over ? overlay : InteriorPlanes::RowOverlay{};
          InteriorPlanes::Planes filled, worked;
          ASSERT_TRUE(InteriorPlanes::draw(u, inside, pixels, area, filled, scratch, drawn)) << c.name;
          ASSERT_TRUE(InteriorPlanes::drawEveryBlock(u, inside, pixels, area, worked, everyBlock, drawn))
              << c.name;
          const std::string what =
              fmt::format("{}, picture {}×{}, area {}×{} at ({}, {}){}", c.name, across, down, area.width,
                          area.height, area.x, area.y, over ? ", pointer over it" : "");
          EXPECT_EQ(filled.luma, worked.luma) << what;
          EXPECT_EQ(filled.cb, worked.cb) << what;
          EXPECT_EQ(filled.cr, worked.cr) << what;
        }
      }
    }
  }
}

}  // namespace interior_planes_tests
}  // namespace vx
