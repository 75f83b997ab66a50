// Frames drawn into planes in memory with the screen picture's upload left to the passes that read
// it, each asking for the texels it may read, against the same frames drawn into the planes'
// textures from a picture uploaded beforehand: byte for byte the same, over frames the CPU draws
// whole (nothing uploaded, nothing drawn on the GPU) and frames with passes on the GPU (the
// pointer over the background, under a moving zoom too, a layer on the picture's edge, a
// highlight, a kept background, no pixels in memory at all). The texture
// waiting for its upload holds another picture and the planes' textures and memory hold junk, so
// that a pass reading the picture before its upload, a GPU area left unread or one read that the
// GPU never drew shows in the planes.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "core/Project/DemoProject.h"
#include "render/Export/PlanarConversion.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/PlanesInMemory.h"
#include "render/GPU/SurroundPlanes.h"
#include "tests/render/GPU/RendererSuite.h"
#include "tests/support/NoisePicture.h"

namespace vx {
namespace planes_in_memory_tests {

constexpr int kWidth = 320, kHeight = 180;
constexpr std::uint8_t kJunk = 0x5A, kTextureJunk = 0xC3;

struct Case {
  const char* name;
  std::function<void(FrameState&, DemoProject&)> set;
  // Whether the CPU draws every pixel of the frame.
  bool allOnCPU;
  // Whether the screen picture is given in memory (else the GPU draws everything from it).
  bool withPixels = true;
  // Whether the passes on the GPU read a small part of the picture alone (the pointer's, a
  // caption's), so that little of it is uploaded.
  bool readsPart = false;
};

Overlay overlay(OverlayKind kind) {
  Overlay o;
  o.kind = std::move(kind);
  o.start = 0;
  o.duration = 5;
  return o;
}

const Case kCases[] = {
    {"the picture, the mesh and the pointer inside", [](FrameState&, DemoProject&) {}, true},
    {"a moving zoom",
     [](FrameState& s, DemoProject&) {
       s.camera.scale = 1.7;
       s.camera.center = {0.4, 0.6};
       s.camera.motionBlur = 1;
       s.camera.velocity = 1;
     },
     true},
    {"the pointer over the mesh beyond the picture",
     [](FrameState& s, DemoProject&) {
       s.cursorCanvasPoint = PointF{6, kHeight - 8};
     },
     false, true, true},
    {"the pointer on the picture's edge under a moving zoom",
     [](FrameState& s, DemoProject&) {
       s.camera.scale = 1.7;
       s.camera.center = {0.2, 0.7};
       s.camera.motionBlur = 1;
       s.camera.velocity = 1;
       s.cursorCanvasPoint = PointF{18, 120};
     },
     false, true, true},
    {"a callout across the picture's edge",
     [](FrameState& s, DemoProject&) {
       Overlay callout = overlay(OverlayKind::callout(""));
       callout.position = {0.05, 0.5};
       callout.fontSize = 0.15;
       callout.color = RGBAColor::white();
       callout.backgroundColor = RGBAColor{1, 0, 0, 1};
       s.visibleOverlays = {callout};
     },
     false, true, true},
    {"a blur overlay and a mask redaction",
     [](FrameState& s, DemoProject&) {
       s.visibleOverlays = {overlay(OverlayKind::blur({0.3, 0.35, 0.2, 0.15}, 6))};
       s.redactions = {ActiveRedaction{{0.55, 0.5, 0.15, 0.08}, RedactionStyle::mask},
                       ActiveRedaction{{0.0, 0.02, 0.12, 0.1}, RedactionStyle::mask}};
     },
     true},
    {"a spotlight over all of it, the frame drawn as a picture first",
     [](FrameState& s, DemoProject&) {
       s.activeClick = ActiveClick{{0.5, 0.5}, 0.4, ClickEffect::spotlight};
       s.clickCanvasPoint = PointF{150, 90};
       s.clickRadiusPx = 18;
       s.clickOpacity = 0.8;
     },
     false},
    {"a highlight, drawn on the GPU",
     [](FrameState& s, DemoProject&) {
       s.visibleOverlays = {overlay(OverlayKind::highlight({0.3, 0.35, 0.2, 0.15}))};
     },
     false},
    {"a solid background kept from frame to frame",
     [](FrameState&, DemoProject& p) {
       p.background = BackgroundStyle::solid({0.2, 0.3, 0.5, 1});
     },
     false},
    {"no pixels in memory", [](FrameState&, DemoProject&) {}, false, false},
};

class PlanesInMemoryTest : public testing::RendererSuite<PlanesInMemoryTest> {};

TEST_F(PlanesInMemoryTest, FramesAreThoseDrawnIntoTheTexturesAndUploadOnlyForAReader) {
  ASSERT_TRUE(shared);
  GLRenderer& renderer = *shared;
  renderer.setCompositesPlanes(true);
  const PixelBuffer pixels = testing::noisePicture(400, 225, 61);
  const PixelBuffer other = testing::noisePicture(400, 225, 62);
  auto eager = renderer.texture(pixels);
  auto picture = renderer.makeTexture(kWidth, kHeight);
  ASSERT_TRUE(eager && picture);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DemoProject project;
    project.export_.includeWatermark = false;
    FrameState state(1.0, {kWidth, kHeight}, {pixels.width, pixels.height});
    state.contentRect = state.clipRect = {17, 9, 286, 161};
    state.cursorCanvasPoint = PointF{150, 90};
    state.cursorSizePx = 24;
    state.cursorOpacity = 1;
    c.set(state, project);
    const PixelBuffer* inMemory = c.withPixels ? &pixels : nullptr;

    auto planar = PlanarConversion::make(renderer.device(), PlanarPicture::Format::yuv420p8);
    ASSERT_TRUE(planar);
    auto planes = planar->planes(kWidth, kHeight);
    ASSERT_TRUE(planes);
    auto drawn = renderer.renderPlanes(state, project, {.screen = &*eager, .screenPixels = inMemory}, *planes,
                                       *picture, true);
    ASSERT_TRUE(drawn) << drawn.error().message();
    auto expected = planar->readPlanes();
    ASSERT_TRUE(expected);

    for (const gpu::GPUTexture* plane : {&planes->luma, &planes->cb, &planes->cr}) {
      const std::vector<std::uint8_t> junk(static_cast<std::size_t>(plane->width()) * plane->height(),
                                           kTextureJunk);
      ASSERT_TRUE(plane->upload(0, 0, plane->width(), plane->height(), junk));
    }
    auto waiting = renderer.texture(other);
    ASSERT_TRUE(waiting);
    auto junk = std::make_shared<PlanarPicture>(
        PlanarPicture::make(PlanarPicture::Format::yuv420p8, kWidth, kHeight));
    for (auto& plane : junk->planes) std::ranges::fill(plane, kJunk);
    PlanesInMemory memory(junk);
    const OutputPlanes into{planes->format, planes->luma, planes->cb, planes->cr, &memory};
    // Only the texels each pass asks for go in: one it reads beyond them shows the other picture.
    int uploads = 0;
    std::int64_t uploaded = 0;
    const auto putIn = [&](const PixelArea& texels) {
      ++uploads;
      uploaded += static_cast<std::int64_t>(texels.width) * texels.height;
      const std::size_t first =
          static_cast<std::size_t>(texels.y) * pixels.bytesPerRow + static_cast<std::size_t>(texels.x) * 4;
      return waiting
          ->upload(texels.x, texels.y, texels.width, texels.height, std::span(pixels.bytes).subspan(first),
                   pixels.bytesPerRow)
          .has_value();
    };
    drawn = renderer.renderPlanes(state, project,
                                  {.screen = &*waiting, .screenPixels = inMemory, .uploadScreen = putIn},
                                  into, *picture, true);
    ASSERT_TRUE(drawn) << drawn.error().message();
    ASSERT_TRUE(memory.readBack(*planes));
    EXPECT_TRUE(*memory.picture() == **expected);
    if (c.allOnCPU) {
      EXPECT_EQ(uploads, 0);
      EXPECT_TRUE(memory.areasOnGPU().empty());
    } else {
      EXPECT_FALSE(memory.areasOnGPU().empty());
    }
    if (!c.withPixels) {
      EXPECT_GT(uploads, 0);
    }
    if (c.readsPart) {
      EXPECT_GT(uploads, 0);
      EXPECT_LT(uploaded * 10, static_cast<std::int64_t>(pixels.width) * pixels.height);
    }
  }
}

// The CPU's planes drawn straight into a frame's picture, whose rows are padded past its width:
// each area holds the bytes the same call gives into planes of its own, and not one byte beside
// it (nor in a row's padding) changes.
TEST(PlanesInMemory, AnAreaDrawnIntoThePictureIsItsOwnPlanesAndNothingBeside) {
  constexpr int kPadding = 64;
  const PixelBuffer pixels = testing::noisePicture(400, 225, 63);
  CompositeUniforms u;
  u.canvasSize = {kWidth, kHeight};
  u.contentOrigin = u.clipOrigin = {17, 9};
  u.contentSize = u.clipSize = {286, 161};
  u.zoomScale = 1.7f;
  u.zoomCenter = {0.4f, 0.6f};
  u.cropSize = {1, 1};
  u.sharpen = 1;
  u.blurTaps = 9;
  u.blurStrength = 0.5f;
  u.blurVector = {0.02f, 0.01f};
  u.bgMode = 3;
  u.bgColor0 = {0.1f, 0.2f, 0.5f, 1};
  u.bgColor1 = {0.8f, 0.3f, 0.4f, 1};
  CompositeVariant inside;
  inside.pixels = CompositeVariant::Pixels::recordingOnly;
  inside.output = CompositeVariant::Output::planes420;
  inside.sharpen = true;
  CompositeVariant blurred = inside;
  blurred.motionBlur = true;
  InteriorPlanes::Scratch scratch;
  using Draw = std::function<bool(const PixelArea&, const InteriorPlanes::Window&)>;
  const struct {
    const char* name;
    Draw draw;
    PixelArea area;
  } cases[] = {
      {"the interior, sharpened",
       [&](const PixelArea& a, const InteriorPlanes::Window& w) {
         return InteriorPlanes::draw(u, inside, pixels, a, w, scratch);
       },
       {18, 10, 284, 160}},
      {"the interior under a moving camera",
       [&](const PixelArea& a, const InteriorPlanes::Window& w) {
         return InteriorPlanes::draw(u, blurred, pixels, a, w, scratch);
       },
       {40, 30, 122, 62}},
      {"the surround's right column",
       [&](const PixelArea& a, const InteriorPlanes::Window& w) { return SurroundPlanes::draw(u, a, w); },
       {kWidth - 16, 0, 16, kHeight}},
      {"the surround's top row",
       [&](const PixelArea& a, const InteriorPlanes::Window& w) { return SurroundPlanes::draw(u, a, w); },
       {0, 0, kWidth, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InteriorPlanes::Planes own;
    ASSERT_TRUE(c.draw(c.area, own.resize(c.area.width, c.area.height)));
    auto picture = std::make_shared<PlanarPicture>(
        PlanarPicture::make(PlanarPicture::Format::yuv420p8, kWidth, kHeight, kPadding));
    ASSERT_GT(picture->bytesPerRow[1], kWidth / 2);
    for (auto& plane : picture->planes) std::ranges::fill(plane, kJunk);
    PlanesInMemory memory(picture);
    const std::optional<InteriorPlanes::Window> into = memory.window(c.area);
    ASSERT_TRUE(into);
    ASSERT_TRUE(c.draw(c.area, *into));

    // The same junk with the area's own planes copied in, row by row.
    PlanarPicture expected = *picture;
    for (auto& plane : expected.planes) std::ranges::fill(plane, kJunk);
    const std::vector<std::uint8_t>* planes[] = {&own.luma, &own.cb, &own.cr};
    for (int i = 0; i < 3; ++i) {
      const int scale = i == 0 ? 1 : 2, across = c.area.width / scale;
      for (int y = 0; y < c.area.height / scale; ++y) {
        std::copy_n(planes[i]->begin() + static_cast<std::ptrdiff_t>(y) * across, across,
                    expected.planes[static_cast<std::size_t>(i)].begin() +
                        static_cast<std::ptrdiff_t>(c.area.y / scale + y) *
                            expected.bytesPerRow[static_cast<std::size_t>(i)] +
                        c.area.x / scale);
      }
    }
    EXPECT_TRUE(*picture == expected);
    // store() copies the same planes in.
    auto stored = std::make_shared<PlanarPicture>(expected);
    for (auto& plane : stored->planes) std::ranges::fill(plane, kJunk);
    ASSERT_TRUE(PlanesInMemory(stored).store(c.area, own));
    EXPECT_TRUE(*stored == expected);
  }
  // Areas the picture cannot take.
  PlanesInMemory memory(std::make_shared<PlanarPicture>(
      PlanarPicture::make(PlanarPicture::Format::yuv420p8, kWidth, kHeight, kPadding)));
  for (const PixelArea& area : {PixelArea{1, 0, 8, 8}, PixelArea{0, 0, 7, 8}, PixelArea{kWidth - 6, 0, 8, 8},
                                PixelArea{0, kHeight - 6, 8, 8}, PixelArea{-2, 0, 8, 8}, PixelArea{}})
    EXPECT_FALSE(memory.window(area)) << area.x << "," << area.y << " " << area.width << "×" << area.height;
  PlanesInMemory tenBit(std::make_shared<PlanarPicture>(
      PlanarPicture::make(PlanarPicture::Format::yuv422p10, kWidth, kHeight)));
  EXPECT_FALSE(tenBit.window({0, 0, 8, 8}));
}

}  // namespace planes_in_memory_tests
}  // namespace vx
