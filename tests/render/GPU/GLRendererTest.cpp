#include "render/GPU/GLRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "core/Project/CameraGrading.h"
#include "core/Project/CameraLook.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "render/GPU/ShaderSources.h"
#include "render/GPU/UniformFilling.h"
#include "tests/render/GPU/GPUFixture.h"
#include "tests/render/GPU/RendererSuite.h"

namespace vx {
namespace {

using testing::BGRA;
using testing::pixelAt;

constexpr int kWidth = 160, kHeight = 90;

// One renderer for the suite: compiling the program is the slow part.
class GLRendererTest : public testing::RendererSuite<GLRendererTest> {
 protected:

  void SetUp() override {
    ASSERT_TRUE(shared);
    renderer = shared.get();
    project.background = BackgroundStyle::solid({0, 0, 1, 1});
    project.screen = ScreenStyle::flat();
    project.export_.includeWatermark = false;
    state = FrameState(1.0, {kWidth, kHeight}, {kWidth, kHeight});
    state.contentRect = state.clipRect = {0, 0, kWidth, kHeight};
  }

  gpu::GPUTexture canvas() { return std::move(*renderer->makeTexture(kWidth, kHeight)); }

  PixelBuffer draw(const gpu::GPUTexture& screen) {
    auto into = canvas();
    auto drawn = renderer->render(state, project, {.screen = &screen}, into, true);
    EXPECT_TRUE(drawn.has_value()) << drawn.error().message();
    auto picture = renderer->image(into);
    EXPECT_TRUE(picture.has_value());
    return picture ? *picture : PixelBuffer{};
  }

  GLRenderer* renderer = nullptr;
  DemoProject project;
  FrameState state;
};

TEST_F(GLRendererTest, MaskedRedactionShowsOnlyTheSurroundingColourOverACheckerboard) {
  PixelBuffer picture = testing::solidPicture(kWidth, kHeight, {90, 160, 30, 255});
  const PixelBuffer checks = testing::checkerboard(kWidth, kHeight, 1);
  for (int y = 20; y < 50; ++y) {
    for (int x = 40; x < 100; ++x) {
      for (int k = 0; k < 4; ++k) {
        picture.bytes[static_cast<std::size_t>(y * kWidth + x) * 4 + k] = checks.bytes[static_cast<std::size_t>(y * kWidth + x) * 4 + k];
      }
    }
  }
  const auto screen = testing::uploaded(renderer->device(), picture);
  state.redactions = {ActiveRedaction{{38.0 / kWidth, 18.0 / kHeight, 64.0 / kWidth, 34.0 / kHeight}, RedactionStyle::mask}};
  const PixelBuffer out = draw(screen);
  int minimum = 255, maximum = 0;
  for (int y = 20; y < 50; ++y) {
    for (int x = 40; x < 100; ++x) {
      const BGRA c = pixelAt(out, x, y);
      minimum = std::min(minimum, c.g);
      maximum = std::max(maximum, c.g);
      ASSERT_NEAR(c.b, 90, 1);
      ASSERT_NEAR(c.r, 30, 1);
    }
  }
  EXPECT_LE(maximum - minimum, 2) << "a trace of the checkerboard shows through";
}

// An overlay of `kind` with the rest of its fields at their defaults.
Overlay overlay(OverlayKind kind) {
  Overlay o;
  o.kind = std::move(kind);
  return o;
}

TEST_F(GLRendererTest, RegionEffectsDrawnInPlaceMatchThemDrawnOneWholePictureAfterAnother) {
  // Overlapping effects of every mode; a mask in the corner, where the colours around it it reads
  // are clamped into its own rectangle, and a mask over a blur drawn before it.
  const auto screen = testing::uploaded(renderer->device(), testing::checkerboard(kWidth, kHeight, 3));
  state.visibleOverlays = {overlay(OverlayKind::blur({0.1, 0.1, 0.4, 0.3}, 9)), overlay(OverlayKind::box({0.7, 0.1, 0.2, 0.2})),
                           overlay(OverlayKind::highlight({0.05, 0.05, 0.9, 0.9}))};
  state.redactions = {ActiveRedaction{{0, 0, 0.2, 0.15}, RedactionStyle::mask},
                      ActiveRedaction{{0.3, 0.2, 0.3, 0.1}, RedactionStyle::mask},
                      ActiveRedaction{{0.5, 0.6, 0.5, 0.4}, RedactionStyle::blur}};
  const PixelBuffer drawn = draw(screen);

  // The same effects, each over the whole picture into a picture of its own.
  auto kernels = KernelSet::compile(renderer->device());
  ASSERT_TRUE(kernels.has_value());
  gpu::GPUTexture pictures[2] = {canvas(), canvas()};
  const gpu::GPUTexture across = canvas();
  const gpu::GPUTexture* input = &screen;
  int next = 0;
  const PixelArea whole = PixelArea::whole(kWidth, kHeight);
  for (const RegionEffect& effect : UniformFilling::regionEffects(state, kHeight)) {
    const RegionUniforms u = effect.uniforms(kWidth, kHeight);
    if (effect.mode == RegionEffect::Mode::blur) {
      kernels->regionBlur(u, *input, across, pictures[next], whole);
    } else {
      kernels->region(u, *input, pictures[next], whole);
    }
    input = &pictures[next];
    next = 1 - next;
  }
  state.visibleOverlays.clear();
  state.redactions.clear();
  const PixelBuffer expected = draw(*input);
  EXPECT_EQ(drawn.bytes, expected.bytes);
}

TEST_F(GLRendererTest, RegionEffectsDrawnFromThePictureInMemoryMatchThemDrawnByTheKernels) {
  // Overlapping covers: a mask over a blur drawn before it, a box over both, a blur reaching the
  // picture's edge. With a spotlight among them every effect is the kernels' again.
  const PixelBuffer pixels = testing::checkerboard(kWidth, kHeight, 3);
  const auto screen = testing::uploaded(renderer->device(), pixels);
  state.redactions = {ActiveRedaction{{0.1, 0.1, 0.4, 0.3}, RedactionStyle::blur},
                      ActiveRedaction{{0.3, 0.2, 0.3, 0.3}, RedactionStyle::mask},
                      ActiveRedaction{{0.6, 0.55, 0.4, 0.45}, RedactionStyle::blur},
                      ActiveRedaction{{0, 0, 0.2, 0.15}, RedactionStyle::mask}};
  for (const bool spotlight : {false, true}) {
    SCOPED_TRACE(spotlight ? "with a spotlight" : "covers and a box");
    state.visibleOverlays = {overlay(OverlayKind::box({0.25, 0.15, 0.2, 0.2}))};
    if (spotlight) state.visibleOverlays.push_back(overlay(OverlayKind::highlight({0.05, 0.05, 0.9, 0.9})));
    const PixelBuffer expected = draw(screen);
    auto into = canvas();
    ASSERT_TRUE(renderer->render(state, project, {.screen = &screen, .screenPixels = &pixels}, into, true));
    const PixelBuffer drawn = *renderer->image(into);
    ASSERT_EQ(drawn.bytes.size(), expected.bytes.size());
    int worst = 0;
    for (std::size_t i = 0; i < drawn.bytes.size(); ++i)
      worst = std::max(worst, std::abs(drawn.bytes[i] - expected.bytes[i]));
    EXPECT_LE(worst, spotlight ? 0 : 1);
  }
}

TEST_F(GLRendererTest, ScreenPictureUploadedOnDemandIsPutInOnlyForAPassOnTheGPUThatReadsIt) {
  // The screen texture holds another picture until the renderer asks for this one: the frame drawn
  // is the one from the picture uploaded first, whether the covers are drawn on the CPU (the
  // picture then goes in with them and the texture is never read), by the kernels (a spotlight
  // among them), or there are none.
  const PixelBuffer pixels = testing::checkerboard(kWidth, kHeight, 3);
  const auto uploaded = testing::uploaded(renderer->device(), pixels);
  const std::vector<ActiveRedaction> covers = {ActiveRedaction{{0.1, 0.1, 0.4, 0.3}, RedactionStyle::blur},
                                               ActiveRedaction{{0.3, 0.2, 0.3, 0.3}, RedactionStyle::mask}};
  struct Case {
    const char* name;
    bool covers;
    bool spotlight;
    int uploadsOnSoftware;
  };
  const bool software = renderer->device().rendererName().find("llvmpipe") != std::string::npos;
  for (const Case& c : {Case{"covers drawn on the CPU", true, false, software ? 0 : 1},
                        Case{"covers and a spotlight, all by the kernels", true, true, 1},
                        Case{"no covers", false, false, 1}}) {
    SCOPED_TRACE(c.name);
    state.redactions = c.covers ? covers : std::vector<ActiveRedaction>{};
    state.visibleOverlays.clear();
    if (c.spotlight) state.visibleOverlays.push_back(overlay(OverlayKind::highlight({0.05, 0.05, 0.9, 0.9})));
    auto into = canvas();
    ASSERT_TRUE(renderer->render(state, project, {.screen = &uploaded, .screenPixels = &pixels}, into, true));
    const PixelBuffer expected = *renderer->image(into);

    auto stale =
        testing::uploaded(renderer->device(), testing::solidPicture(kWidth, kHeight, {200, 0, 0, 255}));
    int uploads = 0;
    const GLRenderer::ScreenUpload putIn = [&](const PixelArea&) {
      ++uploads;
      return stale.upload(pixels.bytes, pixels.bytesPerRow).has_value();
    };
    auto onDemand = canvas();
    ASSERT_TRUE(renderer->render(
        state, project, {.screen = &stale, .screenPixels = &pixels, .uploadScreen = putIn}, onDemand, true));
    EXPECT_EQ(renderer->image(onDemand)->bytes, expected.bytes);
    EXPECT_EQ(uploads, c.uploadsOnSoftware);
  }
  // An upload that fails fails the frame rather than drawing the picture the texture held.
  state.redactions.clear();
  state.visibleOverlays.clear();
  auto into = canvas();
  EXPECT_FALSE(renderer->render(
      state, project,
      {.screen = &uploaded, .screenPixels = &pixels, .uploadScreen = [](const PixelArea&) { return false; }},
      into, true));
}

TEST_F(GLRendererTest, FramesThatChangeZoomBackgroundAndLayoutDrawWhatTheWholePictureCompositeDraws) {
  // The renderer keeps the surround between frames; the general program draws each frame whole.
  auto general = KernelSet::compile(renderer->device(),
                                    [](std::string_view file) { return ShaderSources::program(file, 8, 8); });
  ASSERT_TRUE(general.has_value());
  const auto screen = testing::uploaded(renderer->device(), testing::checkerboard(kWidth, kHeight, 3));
  const auto placeholder = testing::uploaded(renderer->device(), testing::solidPicture(1, 1, {0, 0, 0, 255}));
  project.screen = ScreenStyle();
  project.background = BackgroundStyle::linearGradient({{0.9, 0.3, 0.2, 1}, {0.1, 0.3, 0.8, 1}}, 30);
  state.contentRect = state.clipRect = {12, 8, 136, 74};
  const std::function<void()> changes[] = {
      [] {},
      [&] {
        state.camera.scale = 1.6, state.camera.center = {0.4, 0.6};
      },
      [&] { state.camera.scale = 2.4; },
      [&] { state.time = 1.5; },
      [&] {
        project.background =
            BackgroundStyle::radialGradient({{0.2, 0.8, 0.3, 1}, {0.9, 0.9, 0.1, 1}}, {0.3, 0.4});
      },
      [&] {
        state.contentRect = state.clipRect = {20, 12, 120, 66};
      },
      [&] { project.screen.cornerRadius = 0.08; },
      [&] { project.screen.shadowOpacity = 0.8; },
      [&] { state.camera.scale = 1; },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    changes[i]();
    const PixelBuffer drawn = draw(screen);
    auto expected = canvas();
    general->composite(UniformFilling::composite(state, project), screen, placeholder, expected);
    EXPECT_EQ(drawn.bytes, renderer->image(expected)->bytes);
  }
}

TEST_F(GLRendererTest, RedactionThatCannotBeDrawnFailsTheFrame) {
  // A screen picture the region kernel cannot work on (one channel).
  auto unusable = renderer->makeTexture(kWidth, kHeight, gpu::PixelFormat::r8);
  ASSERT_TRUE(unusable.has_value());
  auto into = canvas();
  state.redactions = {ActiveRedaction{{0.1, 0.1, 0.2, 0.2}, RedactionStyle::blur}};
  auto drawn = renderer->render(state, project, {.screen = &*unusable}, into, true);
  ASSERT_FALSE(drawn.has_value());
  EXPECT_EQ(drawn.error().kind(), RenderError::Kind::redactionFailed);

  // A decorative blur overlay on the same picture is only left out.
  state.redactions.clear();
  Overlay blur;
  blur.kind = OverlayKind::blur({0.1, 0.1, 0.2, 0.2}, 8);
  state.visibleOverlays = {blur};
  EXPECT_TRUE(renderer->render(state, project, {.screen = &*unusable}, into, true).has_value());
}

TEST_F(GLRendererTest, BackgroundShowsAroundTheScreenPictureAndThePointerTipIsDrawn) {
  const auto screen = testing::uploaded(renderer->device(), testing::solidPicture(32, 18, {0, 0, 0, 255}));
  state.contentRect = state.clipRect = {20, 10, 120, 70};
  state.cursorCanvasPoint = PointF{60, 30};
  state.cursorSizePx = 30;
  state.cursorOpacity = 1;
  const PixelBuffer out = draw(screen);
  EXPECT_EQ(pixelAt(out, 5, 5), (BGRA{255, 0, 0, 255})) << "blue background";
  EXPECT_EQ(pixelAt(out, 120, 70), (BGRA{0, 0, 0, 255}));
  EXPECT_GT(pixelAt(out, 62, 40).r, 200) << "white fill just below the tip";
}

TEST_F(GLRendererTest, TextLayerIsBlittedOverTheFrame) {
  const auto screen = testing::uploaded(renderer->device(), testing::solidPicture(32, 18, {0, 0, 0, 255}));
  Overlay callout;
  callout.kind = OverlayKind::callout("");
  callout.start = 0;
  callout.duration = 5;
  callout.position = {0.5, 0.5};
  callout.fontSize = 0.2;
  callout.color = RGBAColor::white();
  callout.backgroundColor = RGBAColor{1, 0, 0, 1};
  state.visibleOverlays = {callout};
  const PixelBuffer out = draw(screen);
  // An empty red pill (width 1.5 × 18 px) sits at the centre.
  EXPECT_GT(pixelAt(out, 80, 45).r, 240);
  EXPECT_LT(pixelAt(out, 80, 45).g, 10);
  EXPECT_EQ(pixelAt(out, 20, 45), (BGRA{0, 0, 0, 255}));
}

// A renderer on another thread drawing the same frame as a helper compiles the programs it takes
// (all but the first), and the frame drawn after it, running those programs' dispatches as its
// own, is the frame drawn alone.
TEST_F(GLRendererTest, AFrameDrawnAfterAHelperTookItsProgramsIsTheFrameDrawnAlone) {
  project.background = BackgroundStyle::linearGradient({{0.9, 0.3, 0.2, 1}, {0.1, 0.3, 0.8, 1}}, 30);
  project.screen = ScreenStyle();
  state.contentRect = state.clipRect = {12, 8, 136, 74};
  state.camera.scale = 1.6, state.camera.center = {0.4, 0.6};
  state.cameraBubbleRect = RectF{100, 50, 40, 30};
  state.cameraOpacity = 1;
  state.cursorCanvasPoint = PointF{60, 30};
  state.cursorSizePx = 20;
  state.cursorOpacity = 1;
  const PixelBuffer screenPicture = testing::checkerboard(kWidth, kHeight, 3);
  const PixelBuffer cameraPicture = testing::checkerboard(64, 36, 4);
  const auto drawn = [&](GLRenderer& by) {
    const auto screen = testing::uploaded(by.device(), screenPicture);
    const auto camera = testing::uploaded(by.device(), cameraPicture);
    auto into = std::move(*by.makeTexture(kWidth, kHeight));
    EXPECT_TRUE(by.render(state, project, {.screen = &screen, .camera = &camera}, into, true).has_value());
    return by.image(into)->bytes;
  };
  const auto alone = drawn(*renderer);

  ProgramClaims claims;
  std::thread([&] {
    auto helper = GLRenderer::make();
    ASSERT_TRUE(helper.has_value());
    (*helper)->shareCompiles(&claims, ProgramClaims::Role::helps);
    (void)drawn(**helper);
    (*helper)->shareCompiles(nullptr, ProgramClaims::Role::helps);
  }).join();
  const std::size_t helpersPrograms = claims.taken();
  EXPECT_GE(helpersPrograms, 2u) << "the camera and the pointer at least";
  renderer->shareCompiles(&claims, ProgramClaims::Role::draws);
  EXPECT_EQ(drawn(*renderer), alone);
  renderer->shareCompiles(nullptr, ProgramClaims::Role::draws);
  EXPECT_EQ(claims.taken(), helpersPrograms + 1);
}

TEST_F(GLRendererTest, CameraGradeMatchesTheCPUReference) {
  const auto screen = testing::uploaded(renderer->device(), testing::solidPicture(8, 8, {0, 0, 0, 255}));
  // Camera picture of one colour: blue 60, green 120, red 180.
  const auto camera = testing::uploaded(renderer->device(), testing::solidPicture(64, 36, {60, 120, 180, 255}));
  project.camera.look = CameraLook::film;
  project.camera.lookStrength = 1;
  project.camera.sharpen = 0;
  state.cameraBubbleRect = RectF{0, 0, kWidth, kHeight};
  state.cameraChrome = 0;
  state.cameraOpacity = 1;
  auto into = canvas();
  ASSERT_TRUE(
      renderer->render(state, project, {.screen = &screen, .camera = &camera}, into, true).has_value());
  const PixelBuffer out = *renderer->image(into);
  const auto expected = CameraGrading::grade({180 / 255.0f, 120 / 255.0f, 60 / 255.0f}, {0.5, 0.5}, grade(CameraLook::film), 1, nullptr);
  const BGRA centre = pixelAt(out, kWidth / 2, kHeight / 2);
  EXPECT_NEAR(centre.r, expected.r * 255, 2);
  EXPECT_NEAR(centre.g, expected.g * 255, 2);
  EXPECT_NEAR(centre.b, expected.b * 255, 2);
}

TEST_F(GLRendererTest, ReadBackOfAWideTextureStartsWithTheBlueOfItsTopLeftPixel) {
  const auto texture = testing::uploaded(renderer->device(), testing::solidPicture(4, 2, {7, 8, 9, 255}));
  auto image = renderer->image(texture);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 4);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->bytes[0], 7);
  EXPECT_FALSE(renderer->readPixels(gpu::GPUTexture()).has_value()) << "a failed read-back is an error, not zeros";
}

TEST_F(GLRendererTest, TexturesPoolsAndKeepAliveFollowTheFrames) {
  auto tiny = renderer->makeTexture(0, 0);
  ASSERT_TRUE(tiny.has_value());
  EXPECT_EQ(tiny->width(), 1);
  EXPECT_FALSE(renderer->dequeuePixelBuffer().has_value());
  ASSERT_TRUE(renderer->makePixelBufferPool({64, 36}).has_value());
  auto buffer = renderer->dequeuePixelBuffer();
  ASSERT_TRUE(buffer.has_value());
  EXPECT_EQ((*buffer)->width, 64);
  EXPECT_FALSE(renderer->maskTexture(MatteBuffer{MatteBuffer::Format::other, 4, 4, 8, std::vector<std::uint8_t>(32)}).has_value());
  EXPECT_TRUE(renderer->maskTexture(MatteBuffer{MatteBuffer::Format::oneComponent8, 4, 4, 4, std::vector<std::uint8_t>(16)}).has_value());

  const auto screen = testing::uploaded(renderer->device(), testing::solidPicture(8, 8, {0, 0, 0, 255}));
  auto into = canvas();
  auto held = std::make_shared<int>(1);
  ASSERT_TRUE(renderer->render(state, project, {.screen = &screen}, into, false, {held}).has_value());
  ASSERT_TRUE(renderer->device().finish().has_value());
  // The next frame lets go of what the finished one kept.
  ASSERT_TRUE(renderer->render(state, project, {.screen = &screen}, into, false).has_value());
  EXPECT_EQ(held.use_count(), 1);
}

TEST_F(GLRendererTest, ColourTableIsReadAgainWhenTheFileChanges) {
  const auto folder = std::filesystem::temp_directory_path() / ("vexmara-lut-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "assets");
  ProjectPackage package;
  package.url = folder;
  project.camera.look = CameraLook::lut;
  EXPECT_EQ(renderer->cameraLUT(project, package), nullptr) << "no asset name";
  project.camera.lutAsset = "look.cube";
  {
    std::ofstream(folder / "assets" / "look.cube") << "not a table\n";
  }
  EXPECT_EQ(renderer->cameraLUT(project, package), nullptr);
  {
    std::ofstream out(folder / "assets" / "look.cube");
    out << "LUT_3D_SIZE 2\n";
    for (int i = 0; i < 8; ++i) out << (i & 1) << " " << ((i >> 1) & 1) << " " << ((i >> 2) & 1) << "\n";
  }
  const gpu::GPUTexture* table = renderer->cameraLUT(project, package);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->depth(), 2);
  EXPECT_EQ(renderer->cameraLUT(project, package), table);

  // A table outside the package, reached through a link in its place, is not read.
  std::filesystem::rename(folder / "assets" / "look.cube", folder / "outside.cube");
  std::filesystem::create_symlink(folder / "outside.cube", folder / "assets" / "look.cube");
  EXPECT_EQ(renderer->cameraLUT(project, package), nullptr);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vx
