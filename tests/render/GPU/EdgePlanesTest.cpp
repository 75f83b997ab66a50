// The band around the interior (the picture's anti-aliased rounded edge, its border and the
// shadow and mesh beside it) drawn on the CPU against the whole kernel it stands in for: a frame
// written as planes both ways from a noise picture must agree within a code, over corner radii,
// zoomed and fitted pictures, odd sizes and places, a moving camera, and the pointer on the edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/Project/DemoProject.h"
#include "render/Export/PlanarConversion.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/InteriorPlanes.h"
#include "render/GPU/KernelSet.h"
#include "render/GPU/SurroundPlanes.h"
#include "render/GPU/UniformFilling.h"
#include "tests/render/GPU/FramePlanes.h"
#include "tests/render/GPU/PlanesComparison.h"
#include "tests/render/GPU/RendererSuite.h"
#include "tests/support/NoisePicture.h"

namespace vx {
namespace edge_planes_tests {

PixelBuffer noise(int width, int height) { return testing::noisePicture(width, height, 977); }

struct Case {
  const char* name;
  int width, height;
  int screenWidth, screenHeight;
  RectF content;
  float radius;
  double zoom = 1.0;
  PointF centre = {0.5, 0.5};
  double velocity = 0;
  float border = 0, shadow = 0;
  // The background beside the edge: solid, linear, radial or the mesh.
  std::int32_t background = 3;
  // Whether the CPU is meant to draw the band (an odd canvas has no whole chroma blocks on its
  // edge).
  bool onCPU = true;
};

const Case kCases[] = {
    {"fitted, rounded corners", 320, 180, 400, 225, {17, 9, 286, 161}, 12},
    {"square corners", 320, 180, 400, 225, {17, 9, 286, 161}, 0},
    {"a radius past half the height, held to it", 320, 180, 400, 225, {40, 50, 240, 80}, 90},
    {"odd places and sizes", 322, 182, 397, 223, {16.6f, 9.3f, 287.1f, 160.9f}, 9.5f},
    {"zoomed and sharpened under the edge", 320, 180, 320, 180, {16, 10, 288, 160}, 14, 1.9, {0.37, 0.61}},
    {"pixel for pixel", 320, 180, 288, 160, {16, 10, 288, 160}, 10},
    {"with a border and a shadow", 320, 180, 400, 225, {24, 14, 272, 150}, 12, 1.0, {0.5, 0.5}, 0, 2.5f, 14},
    {"a moving zoom blurred over the edge", 320, 180, 320, 180, {16, 10, 288, 160}, 12, 1.9, {0.4, 0.6}, 1.0},
    {"on a solid colour, with a shadow",
     320,
     180,
     400,
     225,
     {24, 14, 272, 150},
     12,
     1.0,
     {0.5, 0.5},
     0,
     0,
     14,
     0},
    {"on a linear gradient, with a border",
     320,
     180,
     400,
     225,
     {17, 9, 286, 161},
     12,
     1.0,
     {0.5, 0.5},
     0,
     2,
     0,
     1},
    {"on a radial gradient, with a shadow",
     320,
     180,
     400,
     225,
     {24, 14, 272, 150},
     16,
     1.0,
     {0.5, 0.5},
     0,
     0,
     12,
     2},
    // An odd canvas, left to the program.
    {"an odd canvas", 321, 181, 400, 225, {17, 9, 286, 161}, 12, 1.0, {0.5, 0.5}, 0, 0, 0, 3, false},
};

// The record of a frame drawn as case `c` has it, `time` seconds in (the mesh drifts with it).
CompositeUniforms caseRecord(const Case& c, float time = 2.7f) {
  DemoProject project;
  project.export_.includeWatermark = false;
  FrameState state(1.0, {c.width, c.height}, {c.screenWidth, c.screenHeight});
  state.contentRect = state.clipRect = c.content;
  state.camera.scale = c.zoom;
  state.camera.center = {c.centre.x, c.centre.y};
  state.camera.motionBlur = 1;
  state.camera.velocity = c.velocity;
  CompositeUniforms u = UniformFilling::composite(state, project);
  u.bgMode = c.background;
  u.bgParam = c.background == 1 ? Float2{0.6f, 0.35f} : Float2{0.3f, 0.4f};
  if (c.background != 3) u.bgColor1 = {0.15f, 0.35f, 0.8f, 1};
  u.time = time;
  u.cornerRadius = c.radius;
  u.borderWidth = c.border;
  u.borderColor = {0.9f, 0.95f, 1, 0.7f};
  u.shadowRadius = c.shadow;
  u.shadowOpacity = c.shadow > 0 ? 0.45f : 0;
  return u;
}

class EdgePlanesTest : public testing::RendererSuite<EdgePlanesTest, ::testing::TestWithParam<Case>> {};

TEST_P(EdgePlanesTest, TheBandAgreesWithTheWholeKernelWithinACode) {
  ASSERT_TRUE(shared);
  GLRenderer& renderer = *shared;
  const Case& c = GetParam();
  auto gpuKernels = KernelSet::compile(renderer.device());
  auto cpuKernels = KernelSet::compile(renderer.device());
  ASSERT_TRUE(gpuKernels && cpuKernels);
  const CompositeUniforms u = caseRecord(c);
  std::optional<CompositeVariant> variant = CompositeVariant::of(u, c.screenWidth, c.screenHeight);
  ASSERT_TRUE(variant);
  EXPECT_EQ(variant->motionBlur, c.velocity > 0);

  const PixelBuffer pixels = noise(c.screenWidth, c.screenHeight);
  auto screen = renderer.texture(pixels);
  auto blank = renderer.makeTexture(1, 1);
  ASSERT_TRUE(screen && blank);
  const auto draw = [&](const KernelSet& kernels, const PixelBuffer* onCPU) {
    return testing::compositePlanes(renderer, kernels, u, *screen, *blank, c.width, c.height, onCPU);
  };
  const auto gpu = draw(*gpuKernels, nullptr);
  const auto cpu = draw(*cpuKernels, &pixels);
  const auto [worst, differing] = testing::codeDifference(*gpu, *cpu);
  EXPECT_LE(worst, 1) << differing << " codes differ";
  if (!c.onCPU) return;
  // The CPU drew the band (else the comparison above shows only the kernel's own pass): the
  // reach's top rows, which lie in it, are the CPU's to the code.
  variant->output = CompositeVariant::Output::planes420;
  const PixelArea reach =
      KernelSet::toBlocks(PassBounds::recordingReach(u, c.width, c.height), {0, 0, 2, 2}, c.width, c.height);
  const PixelArea strip{reach.x, reach.y, reach.width, 2};
  SurroundPlanes::Edge edge(u);
  InteriorPlanes::Planes alone;
  ASSERT_TRUE(InteriorPlanes::draw(u, variant->recordingOnly(u, strip), pixels, strip, alone,
                                   [&](int x, int y, int n, std::uint8_t* r, std::uint8_t* g,
                                       std::uint8_t* b) { edge.drawRow(x, y, n, r, g, b); }));
  testing::expectLumaOver(*cpu, strip, alone.luma);
}

INSTANTIATE_TEST_SUITE_P(Cases, EdgePlanesTest, ::testing::ValuesIn(kCases), testing::caseName<Case>);

// A pointer on the picture's rounded corner, half of it over the mesh: the CPU draws it over the
// band with the interior, so that its own passes are left only what lies beyond the recording's
// reach, and the frame is the one the passes draw.
TEST_F(EdgePlanesTest, APointerOnTheCornerIsDrawnOverTheBandAsItsPassDrawsIt) {
  ASSERT_TRUE(shared);
  GLRenderer& renderer = *shared;
  renderer.setCompositesPlanes(true);
  constexpr int kWidth = 320, kHeight = 180;
  const PixelBuffer pixels = noise(400, 225);
  auto screen = renderer.texture(pixels);
  auto picture = renderer.makeTexture(kWidth, kHeight);
  auto blank = renderer.makeTexture(1, 1);
  ASSERT_TRUE(screen && picture && blank);
  DemoProject project;
  project.export_.includeWatermark = false;
  FrameState state(1.0, {kWidth, kHeight}, {pixels.width, pixels.height});
  state.contentRect = state.clipRect = {17, 9, 286, 161};
  state.cursorCanvasPoint = PointF{22, 14};
  state.cursorSizePx = 28;
  state.cursorOpacity = 1;
  state.activeClick = ActiveClick{{0.5, 0.5}, 0.4, ClickEffect::ripple};
  state.clickCanvasPoint = PointF{22, 14};
  state.clickRadiusPx = 18;
  state.clickOpacity = 0.8;
  const auto draw = [&](const PixelBuffer* onCPU) {
    return testing::framePlanes(renderer, state, project, *screen, *picture, onCPU);
  };
  const auto gpu = draw(nullptr);
  const auto cpu = draw(&pixels);
  const auto [worst, differing] = testing::codeDifference(*gpu, *cpu);
  EXPECT_LE(worst, 1) << differing << " codes differ";

  const CompositeUniforms u = UniformFilling::composite(state, project);
  ASSERT_EQ(u.bgMode, 3) << "the default background is the mesh";
  const std::vector<CursorUniforms> passes = UniformFilling::cursorPasses(state, project);
  PointerOverInterior over{.passes = passes, .layers = {}, .drawn = false, .within = {}};
  auto kernels = KernelSet::compile(renderer.device());
  ASSERT_TRUE(kernels);
  auto planar = PlanarConversion::make(renderer.device(), PlanarPicture::Format::yuv420p8);
  ASSERT_TRUE(planar);
  auto planes = planar->planes(kWidth, kHeight);
  ASSERT_TRUE(planes);
  EXPECT_TRUE(kernels->composite(u, *screen, *blank, *planes, nullptr, &pixels, {}, &over));
  EXPECT_TRUE(over.drawn);
  const PixelArea reach =
      KernelSet::toBlocks(PassBounds::recordingReach(u, kWidth, kHeight), {0, 0, 2, 2}, kWidth, kHeight);
  EXPECT_EQ(over.within, reach);
}

// An edge kept from one frame to the next and restarted for each is the edge made for that frame:
// every case after every other, a frame later (the mesh drifted), along rows of the reach.
TEST(EdgePlanes, ARestartedEdgeDrawsWhatANewOneDraws) {
  std::optional<SurroundPlanes::Edge> kept;
  float time = 1.0f;
  for (const Case& before : kCases) {
    for (const Case& c : kCases) {
      for (const Case* drawn : {&before, &c}) {
        const CompositeUniforms u = caseRecord(*drawn, time += 0.37f);
        if (kept) {
          kept->restart(u);
        } else {
          kept.emplace(u);
        }
        SurroundPlanes::Edge fresh(u);
        const PixelArea reach = PassBounds::recordingReach(u, drawn->width, drawn->height);
        const PixelBuffer pixels = testing::noisePicture(reach.width, 3, static_cast<std::uint32_t>(time * 100));
        for (int k = 0; k < 3; ++k) {
          const int y = reach.y + k * (reach.height - 1) / 2;
          std::vector<std::uint8_t> rows[2][3];
          for (auto& row : rows) {
            for (int ch = 0; ch < 3; ++ch) {
              row[ch].resize(static_cast<std::size_t>(reach.width));
              for (int x = 0; x < reach.width; ++x)
                row[ch][static_cast<std::size_t>(x)] =
                    pixels.bytes[static_cast<std::size_t>(k) * pixels.bytesPerRow + 4 * x + ch];
            }
          }
          kept->drawRow(reach.x, y, reach.width, rows[0][0].data(), rows[0][1].data(), rows[0][2].data());
          fresh.drawRow(reach.x, y, reach.width, rows[1][0].data(), rows[1][1].data(), rows[1][2].data());
          for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(rows[0][ch], rows[1][ch]) << before.name << ", then " << drawn->name << ", row " << y;
        }
      }
    }
  }
}

}  // namespace edge_planes_tests
}  // namespace vx
