// The interior kept from one frame to the next while the camera holds still: which texels a frame
// finds changed, and a run of frames through the renderer (text scrolled, a video playing in a
// corner, the pointer and a caption coming and going, then a zoom) each drawn as the program draws
// it within a code, and its interior what the CPU draws for that frame alone, code for code.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/Project/DemoProject.h"
#include "render/Export/PlanarConversion.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/KeptInterior.h"
#include "render/GPU/OverlayRow.h"
#include "render/GPU/UniformFilling.h"
#include "render/Layers/LayerRasterizer.h"
#include "tests/render/GPU/FramePlanes.h"
#include "tests/render/GPU/PlanesComparison.h"
#include "tests/render/GPU/RendererSuite.h"
#include "tests/support/NoisePicture.h"

namespace vx {
namespace kept_interior_tests {

constexpr int kWidth = 320, kHeight = 180;

// Texels of `area` in `pixels` given new values, different from the old.
void repaint(PixelBuffer& pixels, const PixelArea& area, std::uint32_t seed) {
  const PixelBuffer fresh = testing::noisePicture(area.width, area.height, seed);
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      std::uint8_t* texel =
          pixels.bytes.data() + static_cast<std::size_t>(area.y + y) * pixels.bytesPerRow + 4 * (area.x + x);
      const std::uint8_t* given = fresh.bytes.data() + 4 * (static_cast<std::size_t>(y) * area.width + x);
      for (int c = 0; c < 3; ++c)
        texel[c] = static_cast<std::uint8_t>(given[c] == texel[c] ? ~texel[c] : given[c]);
    }
  }
}

TEST(KeptInterior, AFrameFindsTheTexelsChangedSinceTheOneKept) {
  CompositeUniforms u;
  u.canvasSize = {64, 36};
  const CompositeVariant inside;
  const std::vector<PixelArea> parts{{2, 2, 60, 32}};
  PixelBuffer pixels = testing::noisePicture(80, 60, 5);
  KeptInterior kept;
  EXPECT_FALSE(kept.begin(u, inside, parts, pixels)) << "nothing kept yet";
  kept.keep({});

  struct Change {
    const char* name;
    std::vector<PixelArea> repainted;
    std::vector<PixelArea> found;
  };
  const Change kChanges[] = {
      {"nothing", {}, {}},
      {"one texel", {{7, 3, 1, 1}}, {{7, 3, 1, 1}}},
      {"a block on the right edge", {{70, 20, 10, 5}}, {{70, 20, 10, 5}}},
      {"rows a few apart, one rectangle", {{10, 10, 5, 2}, {30, 20, 4, 1}}, {{10, 10, 24, 11}}},
      {"rows far apart, two", {{10, 5, 5, 2}, {30, 40, 4, 1}}, {{10, 5, 5, 2}, {30, 40, 4, 1}}},
  };
  std::uint32_t seed = 11;
  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.name);
    for (const PixelArea& area : c.repainted) repaint(pixels, area, ++seed);
    // The background's drift does not change the interior.
    u.time += 0.5f;
    const auto changed = kept.begin(u, inside, parts, pixels);
    ASSERT_TRUE(changed);
    EXPECT_EQ(*changed, c.found);
    kept.keep({});
  }

  // Another mapping, other parts or a picture of another size: drawn whole.
  u.zoomScale = 1.5f;
  EXPECT_FALSE(kept.begin(u, inside, parts, pixels));
  kept.keep({});
  EXPECT_TRUE(kept.begin(u, inside, parts, pixels));
  kept.keep({});
  EXPECT_FALSE(kept.begin(u, inside, std::vector<PixelArea>{{2, 2, 60, 30}}, pixels));
  kept.keep({});
  EXPECT_FALSE(
      kept.begin(u, inside, std::vector<PixelArea>{{2, 2, 60, 30}}, testing::noisePicture(80, 62, 5)));
  // A frame that failed keeps nothing.
  kept.forget();
  EXPECT_FALSE(
      kept.begin(u, inside, std::vector<PixelArea>{{2, 2, 60, 30}}, testing::noisePicture(80, 62, 5)));
}

// Under a zoom the interior reads a small part of the picture: changes beyond what its parts read
// (a bilinear or sharpened read's texels past a pixel's cell included) are not the kept frame's
// concern, and those within are found as ever.
TEST(KeptInterior, OnlyTheTexelsThePartsReadAreCompared) {
  CompositeUniforms u;
  u.canvasSize = {320, 180};
  u.contentOrigin = {20, 10};
  u.contentSize = {280, 160};
  u.cropSize = {1, 1};
  u.zoomScale = 2;
  u.zoomCenter = {0.5f, 0.5f};
  CompositeVariant inside;
  inside.sharpen = true;
  const std::vector<PixelArea> parts{{20, 10, 280, 160}};
  // A picture of 400 × 200 seen at twice its size: texels 100…300 across, 50…150 down.
  PixelBuffer pixels = testing::noisePicture(400, 200, 9);
  KeptInterior kept;
  ASSERT_FALSE(kept.begin(u, inside, parts, pixels));
  kept.keep({});
  struct Change {
    const char* name;
    PixelArea repainted;
    std::vector<PixelArea> found;
  };
  const Change kChanges[] = {
      {"far left, outside", {0, 60, 40, 10}, {}},
      {"below, outside", {150, 170, 20, 30}, {}},
      // The first column's point falls in the cell of texel 99, whose sharpening reads texel 98.
      {"the first texel read across", {98, 80, 1, 1}, {{98, 80, 1, 1}}},
      // The last row's falls in the cell of texel 149, read to 151.
      {"the last texel read down", {200, 151, 1, 1}, {{200, 151, 1, 1}}},
      {"across the left edge of what is read", {80, 100, 30, 2}, {{96, 100, 14, 2}}},
  };
  std::uint32_t seed = 50;
  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.name);
    repaint(pixels, c.repainted, ++seed);
    const auto changed = kept.begin(u, inside, parts, pixels);
    ASSERT_TRUE(changed);
    EXPECT_EQ(*changed, c.found);
    kept.keep({});
  }
  // Unzoomed, the whole picture is read again: the changes outside show once it is kept anew.
  u.zoomScale = 1;
  ASSERT_FALSE(kept.begin(u, inside, parts, pixels));
  kept.keep({});
  repaint(pixels, {0, 60, 40, 10}, ++seed);
  const auto changed = kept.begin(u, inside, parts, pixels);
  ASSERT_TRUE(changed);
  EXPECT_EQ(*changed, (std::vector<PixelArea>{{0, 60, 40, 10}}));
}

// As a zoom pans, each frame maps the picture anew and draws its interior whole, keeping the texels
// it reads for the frame after: changes made while it pans (in what two frames both read, coming
// into view, across a failed frame) are never mistaken for changes of the next still frame, which
// finds what a kept frame begun afresh on the picture before it finds.
TEST(KeptInterior, APanningZoomKeepsThePictureAsAFreshFrameWould) {
  CompositeUniforms u;
  u.canvasSize = {320, 180};
  u.contentOrigin = {20, 10};
  u.contentSize = {280, 160};
  u.cropSize = {1, 1};
  CompositeVariant inside;
  inside.sharpen = true;
  const std::vector<PixelArea> parts{{20, 10, 280, 160}};
  struct Step {
    const char* name;
    Float2 centre;
    float zoom;
    // Repainted before the panning frame, and then before the still frame after it.
    std::vector<PixelArea> beforePan, beforeStill;
    // The panning frame fails: nothing of it is kept.
    bool fails = false;
  };
  const Step kSteps[] = {
      {"zoomed in on the middle", {0.5f, 0.5f}, 2, {}, {{150, 80, 20, 10}}},
      {"panned right, a change in what both read", {0.55f, 0.5f}, 2, {{160, 90, 30, 4}}, {{250, 60, 5, 5}}},
      {"panned down, a change coming into view", {0.55f, 0.6f}, 2, {{200, 165, 40, 10}}, {{200, 160, 3, 3}}},
      {"panned back, changes across the kept edge", {0.45f, 0.45f}, 2, {{80, 40, 60, 30}, {300, 150, 20, 20}},
       {{100, 60, 10, 10}}},
      {"a failed frame, then a pan over the change", {0.5f, 0.45f}, 2, {{120, 70, 10, 10}}, {}, true},
      {"eased out, the whole picture read", {0.5f, 0.5f}, 1, {{0, 0, 30, 30}, {390, 190, 10, 10}},
       {{5, 5, 3, 3}}},
      {"eased in again", {0.6f, 0.4f}, 2.5f, {{230, 60, 20, 20}}, {{240, 70, 2, 2}}},
  };
  PixelBuffer pixels = testing::noisePicture(400, 200, 17);
  KeptInterior panned;
  std::uint32_t seed = 200;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    u.zoomCenter = step.centre;
    u.zoomScale = step.zoom;
    for (const PixelArea& area : step.beforePan) repaint(pixels, area, ++seed);
    ASSERT_FALSE(panned.begin(u, inside, parts, pixels)) << "a new mapping is drawn whole";
    if (step.fails) {
      panned.forget();
      continue;
    }
    panned.keep({});
    const PixelBuffer before = pixels;
    for (const PixelArea& area : step.beforeStill) repaint(pixels, area, ++seed);
    KeptInterior fresh;
    ASSERT_FALSE(fresh.begin(u, inside, parts, before));
    fresh.keep({});
    const auto expected = fresh.begin(u, inside, parts, pixels);
    ASSERT_TRUE(expected);
    const auto found = panned.begin(u, inside, parts, pixels);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, *expected);
    EXPECT_EQ(found->empty(), step.beforeStill.empty());
    panned.keep({});
  }
}

class KeptInteriorFramesTest : public testing::RendererSuite<KeptInteriorFramesTest> {};

TEST_F(KeptInteriorFramesTest, EachFrameIsDrawnAsItWouldBeAlone) {
  ASSERT_TRUE(shared);
  GLRenderer& renderer = *shared;
  renderer.setCompositesPlanes(true);
  struct Frame {
    const char* name;
    std::optional<PixelArea> changed;
    std::optional<PointF> pointer;
    bool caption = false;
    double zoom = 1.0;
  };
  const Frame kFrames[] = {
      {"the first frame", {}, {}},
      {"the same picture, the pointer over it", {}, PointF{120, 80}},
      {"rows of text scrolled, the pointer moved", PixelArea{0, 60, 400, 14}, PointF{200, 110}},
      {"a video playing in a corner, the pointer gone", PixelArea{330, 170, 60, 40}, {}},
      {"a caption over it", {}, {}, true},
      {"the caption gone, a texel on the picture's corner changed", PixelArea{0, 0, 1, 1}, {}},
      {"zoomed and still", {}, {}, false, 1.8},
      {"zoomed, texels under the pointer changed", PixelArea{150, 90, 40, 20}, PointF{160, 90}, false, 1.8},
      {"zoomed, nothing changed", {}, {}, false, 1.8},
  };
  PixelBuffer pixels = testing::noisePicture(400, 225, 31);
  auto picture = renderer.makeTexture(kWidth, kHeight);
  ASSERT_TRUE(picture);
  DemoProject project;
  project.export_.includeWatermark = false;
  project.cursor.clickEffect = ClickEffect::none;
  std::uint32_t seed = 100;
  double time = 0;
  for (const Frame& f : kFrames) {
    SCOPED_TRACE(f.name);
    if (f.changed) repaint(pixels, *f.changed, ++seed);
    auto screen = renderer.texture(pixels);
    ASSERT_TRUE(screen);
    FrameState state(time += 1.0 / 30, {kWidth, kHeight}, {pixels.width, pixels.height});
    state.contentRect = state.clipRect = {17, 9, 286, 161};
    state.camera.scale = f.zoom;
    state.camera.center = {0.45, 0.55};
    if (f.pointer) {
      state.cursorCanvasPoint = f.pointer;
      state.cursorSizePx = 28;
      state.cursorOpacity = 1;
    }
    project.captions.isEnabled = f.caption;
    if (f.caption) state.captionCue = CaptionCue(UUID::random(), 0, 2, "Click Export to finish", {});
    const auto draw = [&](const PixelBuffer* onCPU) {
      return testing::framePlanes(renderer, state, project, *screen, *picture, onCPU);
    };
    const auto gpu = draw(nullptr);
    const auto cpu = draw(&pixels);
    const auto [worst, differing] = testing::codeDifference(*gpu, *cpu);
    EXPECT_LE(worst, 1) << differing << " codes differ";

    // The interior's middle as the CPU draws it for this frame alone, the pointer and the
    // caption over it.
    const CompositeUniforms u = UniformFilling::composite(state, project);
    auto variant = CompositeVariant::of(u, pixels.width, pixels.height);
    ASSERT_TRUE(variant);
    variant->output = CompositeVariant::Output::planes420;
    const PassBounds::PictureInterior interior = PassBounds::pictureInterior(u, kWidth, kHeight);
    const PixelArea area{(interior.middle.x + 1) & ~1, (interior.middle.y + 1) & ~1,
                         (interior.middle.width - 2) & ~1, (interior.middle.height - 2) & ~1};
    LayerRasterizer rasterizer;
    const auto layers = rasterizer.layers(state, project);
    std::vector<LayerPixels::Layer> layerPixels;
    for (const auto& layer : layers) {
      layerPixels.push_back({UniformFilling::blit(kWidth, kHeight, layer.rect, layer.opacity),
                             &layer.picture->pixels, layer.picture->key});
    }
    LayerPixels::Kept resampled;
    const std::vector<CursorUniforms> passes = UniformFilling::cursorPasses(state, project);
    const OverlayRow overlay(passes, resampled.resampled(layerPixels, kWidth, kHeight), kWidth, kHeight);
    InteriorPlanes::Planes alone;
    ASSERT_TRUE(InteriorPlanes::draw(u, variant->recordingOnly(u, area), pixels, area, alone,
                                     [&](int x, int y, int n, std::uint8_t* red, std::uint8_t* green,
                                         std::uint8_t* blue) { overlay.draw(x, y, n, red, green, blue); }));
    testing::expectLumaOver(*cpu, area, alone.luma);
  }
}

}  // namespace kept_interior_tests
}  // namespace vx
