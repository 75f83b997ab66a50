#include "render/GPU/UniformFilling.h"

#include <gtest/gtest.h>

#include "core/Project/DemoProject.h"
#include "render/GPU/BackgroundShaderConfig.h"

namespace vx {
namespace {

const RGBAColor A{1, 0, 0, 1}, B{0, 1, 0, 1}, C{0, 0, 1, 1};

TEST(BackgroundShaderConfig, CasesMapToModesColoursAndParameters) {
  auto linear = shaderConfig(BackgroundStyle::linearGradient({A, B, C}, 0));
  EXPECT_EQ(linear.mode, 1);
  EXPECT_NEAR(linear.param.x, 1.4142f, 1e-6);
  EXPECT_NEAR(linear.param.y, 0, 1e-6);
  EXPECT_EQ(linear.colors[1], float4(B));
  EXPECT_EQ(linear.colors[3], float4(B)) << "only the first two colours";
  auto down = shaderConfig(BackgroundStyle::linearGradient({A}, 90));
  EXPECT_NEAR(down.param.x, 0, 1e-6);
  EXPECT_NEAR(down.param.y, 1.4142f, 1e-6);
  EXPECT_EQ(down.colors[1], float4(A));
  EXPECT_EQ(shaderConfig(BackgroundStyle::linearGradient({}, 0)).colors[0], float4(RGBAColor::black()));
  auto mesh = shaderConfig(BackgroundStyle::mesh({A, B}, 7));
  EXPECT_EQ(mesh.mode, 3);
  EXPECT_EQ(mesh.colors, (std::array<Float4, 4>{float4(A), float4(B), float4(B), float4(B)}));
  auto aurora = shaderConfig(BackgroundStyle::aurora({C}, 0.3));
  EXPECT_EQ(aurora.colors, (std::array<Float4, 4>{float4(C), float4(C), float4(C), float4(C)}));
  EXPECT_FLOAT_EQ(aurora.param.x, 0.3f);
  auto image = shaderConfig(BackgroundStyle::image("wall.png", 12));
  EXPECT_EQ(image.mode, 6);
  EXPECT_FLOAT_EQ(image.param.x, 12);
  EXPECT_EQ(shaderConfig(BackgroundStyle::none()).mode, 5);
  EXPECT_EQ(shaderConfig(BackgroundStyle::radialGradient({A, B}, {0.3, 0.7})).param, (Float2{0.3f, 0.7f}));
}

TEST(UniformFilling, RegionEffectsPutOverlaysFirstAndScaleRedactionBlurs) {
  FrameState state(1, {1920, 1080}, {1920, 1080});
  Overlay blur;
  blur.kind = OverlayKind::blur({0, 0, 0.1, 0.1}, 0.5);
  Overlay highlight;
  highlight.kind = OverlayKind::highlight({0, 0, 0.1, 0.1});
  Overlay callout;
  callout.kind = OverlayKind::callout("not a region");
  state.visibleOverlays = {blur, callout, highlight};
  state.redactions = {{{0, 0, 0.2, 0.01}, RedactionStyle::blur}, {{0, 0, 0.2, 0.1}, RedactionStyle::blur},
                      {{0, 0, 0.2, 0.03}, RedactionStyle::mask}};
  const auto effects = UniformFilling::regionEffects(state, 1080);
  ASSERT_EQ(effects.size(), 5u);
  EXPECT_DOUBLE_EQ(effects[0].radius, 2) << "a blur overlay is at least 2 px";
  EXPECT_EQ(effects[1].mode, RegionEffect::Mode::highlight);
  EXPECT_EQ(effects[1].color, (Float4{0, 0, 0, 0.55f}));
  EXPECT_FALSE(effects[1].isRedaction);
  EXPECT_DOUBLE_EQ(effects[2].radius, 12) << "9.72 raised";
  EXPECT_DOUBLE_EQ(effects[3].radius, 60) << "97.2 cut";
  EXPECT_EQ(effects[4].mode, RegionEffect::Mode::mask);
  EXPECT_TRUE(effects[4].isRedaction);
  EXPECT_FALSE(RegionEffect::modeFromRaw(7));
  EXPECT_EQ(RegionEffect::modeFromRaw(3), RegionEffect::Mode::mask);
}

TEST(UniformFilling, CompositeFollowsTheFrameAndScreenRules) {
  DemoProject project;
  project.screen.frame = DeviceFrame::none;
  project.screen.inset = 0.01;
  project.screen.frameTint = RGBAColor{1, 0, 0, 1};
  project.sourceCrop = NormalizedRect{0.1, 0.1, 0.01, 0.5};
  FrameState state(2, {1920, 1080}, {1920, 1080});
  state.contentRect = {100, 100, 1000, 600};
  state.clipRect = {90, 90, 1020, 620};
  state.frameInsets = {10, 10, 10, 10};
  state.camera.motionBlur = 1;
  state.camera.velocity = 0.5;
  const CompositeUniforms u = UniformFilling::composite(state, project);
  EXPECT_EQ(u.frameMode, 7);
  EXPECT_FLOAT_EQ(u.frameRadius, static_cast<float>(project.screen.cornerRadius * 1020));
  EXPECT_FLOAT_EQ(u.innerRadius, std::max(static_cast<float>(project.screen.cornerRadius * 1020) - 10, 0.0f));
  EXPECT_EQ(u.frameTint, (Float4{})) << "no tint without a device frame";
  EXPECT_EQ(u.cropSize, (Float2{1, 1})) << "a crop 0.01 wide renders uncropped";
  EXPECT_EQ(u.blurTaps, 9);
  EXPECT_FLOAT_EQ(u.blurVector.x, 0.006f);
  EXPECT_FLOAT_EQ(u.loupeMag, 1);

  TitleCard card;
  card.background = {0.2, 0.3, 0.4, 1};
  state.titleCard = PresentationTime::ShownCard{card, 0.5};
  const CompositeUniforms titled = UniformFilling::composite(state, project);
  EXPECT_EQ(titled.bgMode, 0);
  EXPECT_EQ(titled.bgColor3, float4(card.background));
}

TEST(UniformFilling, PointerPassesSplitAClickAwayFromThePointer) {
  DemoProject project;
  FrameState state(1, {640, 360}, {640, 360});
  EXPECT_TRUE(UniformFilling::cursorPasses(state, project).empty());
  state.cursorCanvasPoint = PointF{100, 100};
  state.cursorOpacity = 1;
  state.cursorSizePx = 20;
  state.activeClick = ActiveClick{{0.5, 0.5}, 0.3, ClickEffect::prism};
  state.clickCanvasPoint = PointF{100.5, 100.5};
  state.clickOpacity = 0.8;
  state.clickRadiusPx = 12;
  auto passes = UniformFilling::cursorPasses(state, project);
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(passes[0].clickEffect, 5);
  state.clickCanvasPoint = PointF{140, 100};
  passes = UniformFilling::cursorPasses(state, project);
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0].opacity, 0);
  EXPECT_EQ(passes[0].position, (Float2{140, 100}));
  EXPECT_EQ(passes[1].clickEffect, 0);
  state.cursorCanvasPoint.reset();
  passes = UniformFilling::cursorPasses(state, project);
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(passes[0].cursorSize, 0);
}

TEST(UniformFilling, CameraIsGradedOnlyWithATableForTheTableLook) {
  DemoProject project;
  project.camera.look = CameraLook::lut;
  FrameState state(1, {640, 360}, {640, 360});
  state.cameraBubbleRect = RectF{10, 20, 100, 80};
  state.cameraCrop = {0, 0, 0, 1};
  CameraUniforms u = UniformFilling::camera(state, project, false, false);
  EXPECT_EQ(u.lookStrength, 0);
  EXPECT_EQ(u.useLUT, 0);
  EXPECT_FLOAT_EQ(u.cropSize.x, 0.01f);
  EXPECT_EQ(u.center, (Float2{60, 60}));
  u = UniformFilling::camera(state, project, false, true);
  EXPECT_EQ(u.useLUT, 1);
  EXPECT_GT(u.lookStrength, 0);
}

}  // namespace
}  // namespace vx
