// Frames drawn straight into the encoder's planes on small fixtures that put the edges where they
// hurt: a picture at odd offsets (its interior and bands meet inside chroma blocks), the pointer
// cut by the canvas's edge, a layer, against the frame drawn as BGRA and turned into planes.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "core/Project/DemoProject.h"
#include "render/Export/PlanarConversion.h"
#include "render/GPU/GLRenderer.h"
#include "tests/render/Export/PlanarSamples.h"
#include "tests/render/GPU/GPUFixture.h"
#include "tests/render/GPU/RendererSuite.h"

namespace vx {
namespace gl_renderer_planes_tests {

constexpr int kWidth = 192, kHeight = 108;

class GLRendererPlanesTest : public testing::RendererSuite<GLRendererPlanesTest> {
 protected:

  void SetUp() override {
    ASSERT_TRUE(shared);
    renderer = shared.get();
    renderer->setCompositesPlanes(true);
    project.background = BackgroundStyle::mesh(
        {{0.9, 0.3, 0.2, 1}, {0.1, 0.3, 0.8, 1}, {0.2, 0.7, 0.4, 1}, {0.8, 0.8, 0.2, 1}}, 3);
    project.screen = DemoProject().screen;
    project.export_.includeWatermark = false;
    state = FrameState(0.5, {kWidth, kHeight}, {kWidth, kHeight});
    // Odd offsets and sides: the picture's interior begins and ends inside blocks.
    state.contentRect = state.clipRect = {21, 11, 133, 77};
    state.cursorCanvasPoint = PointF{kWidth - 6, kHeight - 5};
    state.cursorSizePx = 24;
    state.cursorOpacity = 1;
    Overlay callout;
    callout.kind = OverlayKind::callout("");
    callout.start = 0;
    callout.duration = 5;
    callout.position = {0.31, 0.37};
    callout.fontSize = 0.15;
    callout.color = RGBAColor::white();
    callout.backgroundColor = RGBAColor{1, 0, 0, 1};
    state.visibleOverlays = {callout};
  }

  GLRenderer* renderer = nullptr;
  DemoProject project;
  FrameState state;
};

TEST_F(GLRendererPlanesTest, PlanesAtOddEdgesAreThoseOfTheBGRAFrame) {
  const auto screen = testing::uploaded(renderer->device(), testing::checkerboard(64, 36, 3));
  for (const auto format : {PlanarPicture::Format::yuv420p8, PlanarPicture::Format::yuv422p10}) {
    const bool eightBit = format == PlanarPicture::Format::yuv420p8;
    SCOPED_TRACE(eightBit ? "4:2:0 8-bit" : "4:2:2 10-bit");
    auto planar = PlanarConversion::make(renderer->device(), format);
    ASSERT_TRUE(planar);
    auto planes = planar->planes(kWidth, kHeight);
    ASSERT_TRUE(planes);
    auto picture = renderer->makeTexture(kWidth, kHeight);
    ASSERT_TRUE(picture);
    const testing::BGRA untouched{255, 0, 255, 255};
    ASSERT_TRUE(picture->upload(testing::solidPicture(kWidth, kHeight, untouched).bytes));
    auto drawn = renderer->renderPlanes(state, project, {.screen = &screen}, *planes, *picture, true);
    ASSERT_TRUE(drawn) << drawn.error().message();
    auto direct = planar->readPlanes();
    ASSERT_TRUE(direct);
    // Only the pointer's and the layer's pixels were drawn as BGRA.
    const auto left = renderer->readPixels(*picture);
    ASSERT_TRUE(left);
    EXPECT_EQ(testing::pixelAt(*left, kWidth, 150, 20), untouched);
    EXPECT_NE(testing::pixelAt(*left, kWidth, kWidth - 4, kHeight - 3), untouched);

    auto into = renderer->makeTexture(kWidth, kHeight);
    ASSERT_TRUE(into);
    ASSERT_TRUE(renderer->render(state, project, {.screen = &screen}, *into, true));
    auto converted = planar->convert(*into);
    ASSERT_TRUE(converted);
    int worst = 0;
    for (int plane = 0; plane < 3; ++plane) {
      for (int y = 0; y < (*direct)->planeHeight(plane); ++y) {
        for (int x = 0; x < (*direct)->planeWidth(plane); ++x) {
          worst = std::max(worst, std::abs(testing::planarSample(**direct, plane, x, y) -
                                           testing::planarSample(**converted, plane, x, y)));
        }
      }
    }
    EXPECT_LE(worst, eightBit ? 1 : 4);
  }
}

// Without a picture the renderer draws the overlays into one of its own, kept from frame to frame:
// what a frame before left there never shows through.
TEST_F(GLRendererPlanesTest, PlanesDrawnWithoutAPictureAreThoseDrawnWithOne) {
  const auto screen = testing::uploaded(renderer->device(), testing::checkerboard(64, 36, 3));
  auto planar = PlanarConversion::make(renderer->device());
  ASSERT_TRUE(planar);
  auto planes = planar->planes(kWidth, kHeight);
  ASSERT_TRUE(planes);
  const auto planesOf = [&](const gpu::GPUTexture& picture) {
    auto drawn = renderer->renderPlanes(state, project, {.screen = &screen}, *planes, picture, true);
    EXPECT_TRUE(drawn) << drawn.error().message();
    auto read = planar->readPlanes();
    EXPECT_TRUE(read);
    return read ? (*read)->planes : std::array<std::vector<std::uint8_t>, 3>{};
  };
  const gpu::GPUTexture none;
  // The pointer cut by the canvas's edge, then in the middle, then nothing over the picture.
  const std::vector<std::optional<PointF>> pointers{PointF{kWidth - 6, kHeight - 5}, PointF{90, 50},
                                                    std::nullopt};
  for (const auto& pointer : pointers) {
    SCOPED_TRACE(pointer ? fmt::format("pointer at {}, {}", pointer->x, pointer->y) : "no pointer");
    state.cursorCanvasPoint = pointer;
    if (!pointer) state.visibleOverlays.clear();
    auto picture = renderer->makeTexture(kWidth, kHeight);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(picture->upload(testing::solidPicture(kWidth, kHeight, {255, 0, 255, 255}).bytes));
    const auto given = planesOf(*picture);
    ASSERT_FALSE(given[0].empty());
    EXPECT_EQ(planesOf(none), given);
  }
}

TEST_F(GLRendererPlanesTest, PlanesOfAnotherSizeThanThePictureAreRefused) {
  const auto screen = testing::uploaded(renderer->device(), testing::solidPicture(32, 18, {0, 0, 0, 255}));
  auto planar = PlanarConversion::make(renderer->device());
  ASSERT_TRUE(planar);
  auto planes = planar->planes(kWidth / 2, kHeight / 2);
  auto picture = renderer->makeTexture(kWidth, kHeight);
  ASSERT_TRUE(planes && picture);
  auto drawn = renderer->renderPlanes(state, project, {.screen = &screen}, *planes, *picture, true);
  ASSERT_FALSE(drawn);
  EXPECT_EQ(drawn.error().kind(), RenderError::Kind::textureCreation);
}

}  // namespace gl_renderer_planes_tests
}  // namespace vx
