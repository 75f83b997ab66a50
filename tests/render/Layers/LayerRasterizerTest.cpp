#include "render/Layers/LayerRasterizer.h"

#include <gtest/gtest.h>

#include "core/Project/DemoProject.h"
#include "core/Util/Easing.h"

namespace vx::LayerRasterizerTests {
namespace {

constexpr double W = 1920, H = 1080;

Overlay overlay(OverlayKind kind, OverlayAnimation in = OverlayAnimation::none, double animation = 0) {
  Overlay o;
  o.kind = std::move(kind);
  o.start = 0;
  o.duration = 4;
  o.position = {0.5, 0.5};
  o.fontSize = 0.04;
  o.color = RGBAColor::white();
  o.animationIn = in;
  o.animationDuration = animation;
  return o;
}

class LayerRasterizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project.export_.includeWatermark = false;
    state = FrameState(1.0, {1920, 1080}, {1920, 1080});
  }
  LayerRasterizer rasterizer;
  DemoProject project;
  FrameState state;
};

TEST_F(LayerRasterizerTest, TitleCardFramesHoldOnlyTheCardAndBlankCardsAreAbsent) {
  project.export_.includeWatermark = true;
  state.visibleOverlays = {overlay(OverlayKind::callout("Hi"))};
  TitleCard card;
  card.text = "Welcome";
  state.titleCard = PresentationTime::ShownCard{card, 0.5};
  auto layers = rasterizer.layers(state, project);
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_NEAR(layers[0].rect.x + layers[0].rect.width / 2, W / 2, 0.5);

  card.text = "   ";
  card.subtitle = " \t";
  state.titleCard = PresentationTime::ShownCard{card, 0.5};
  layers = rasterizer.layers(state, project);
  ASSERT_EQ(layers.size(), 2u) << "the callout and the watermark";
  // The watermark keeps a margin of 0.022 W on both axes.
  const RectF mark = layers[1].rect;
  EXPECT_NEAR(W - (mark.x + mark.width), 0.022 * W, 1e-9);
  EXPECT_NEAR(H - (mark.y + mark.height), 0.022 * W, 1e-9);
  EXPECT_DOUBLE_EQ(layers[1].opacity, 0.82);
}

TEST_F(LayerRasterizerTest, EntrancesMoveOrScaleTheRectangleAndFadeKeepsIt) {
  // A fifth of the way into a 0.5 s entrance.
  const double k = apply(Easing::easeOut, 0.2);
  const auto rectOf = [&](OverlayAnimation in) {
    state.visibleOverlays = {overlay(OverlayKind::callout("Hello"), in, 0.5)};
    state.visibleOverlays[0].animationOut = OverlayAnimation::none;
    state.time = 0.1;
    const auto layers = rasterizer.layers(state, project);
    return layers.empty() ? RectF{} : layers[0].rect;
  };
  const RectF still = rectOf(OverlayAnimation::none);
  const RectF fade = rectOf(OverlayAnimation::fade);
  EXPECT_NEAR(fade.x, still.x, 1e-9);
  EXPECT_NEAR(fade.y, still.y, 1e-9);
  const RectF scaled = rectOf(OverlayAnimation::scale);
  EXPECT_NEAR(scaled.width / still.width, k * 0.14 + 0.86, 1e-9);
  EXPECT_NEAR(scaled.x + scaled.width / 2, still.x + still.width / 2, 1e-6);
  const RectF down = rectOf(OverlayAnimation::slideDown);
  EXPECT_NEAR(still.y - down.y, (1 - k) * 0.035 * H, 1e-9);
}

TEST_F(LayerRasterizerTest, SpecsCutTypedTextByCharactersAndArrowsGetAPaddedBox) {
  const Overlay typed = overlay(OverlayKind::callout("héllo"));
  const auto textOf = [&](double reveal) {
    return std::get<OverlayKind::Callout>(LayerRasterizer::spec(typed, {1920, 1080}, reveal)->kind).text;
  };
  EXPECT_EQ(textOf(0), "");
  EXPECT_EQ(textOf(0.5), "hé");
  EXPECT_EQ(textOf(1), "héllo");
  EXPECT_FALSE(LayerRasterizer::spec(overlay(OverlayKind::mask({0, 0, 1, 1})), {1920, 1080}, 1));

  state.visibleOverlays = {overlay(OverlayKind::arrow({0.5, 0.5}, {0.5, 0.5}))};
  const auto layers = rasterizer.layers(state, project);
  ASSERT_EQ(layers.size(), 1u);
  const double side = 2.2 * 0.04 * H;
  EXPECT_NEAR(layers[0].rect.width, side, 1e-9);
  EXPECT_NEAR(layers[0].rect.x, W / 2 - side / 2, 1e-9);
}

TEST_F(LayerRasterizerTest, CaptionSpecsHighlightTheSpokenWordAndUpperCaseTheCreatorStyle) {
  CaptionCue cue;
  cue.start = 1;
  cue.duration = 3;
  cue.text = "straße one";
  cue.words = {{"straße", 1.5, 2}, {"one", 2.5, 3}};
  CaptionTrack track;
  track.isEnabled = true;
  track.style = CaptionStyle::karaoke;
  const auto index = [&](double t) {
    return std::get<LayerSpec::Caption>(LayerRasterizer::captionSpec(cue, track, {1920, 1080}, t).kind).highlighted;
  };
  EXPECT_EQ(index(1.49), -1);
  EXPECT_EQ(index(1.5), 0);
  EXPECT_EQ(index(2.6), 1);
  track.style = CaptionStyle::creator;
  const LayerSpec creator = LayerRasterizer::captionSpec(cue, track, {1920, 1080}, 2);
  EXPECT_NE(creator.cacheKey().find("STRASSE ONE"), std::string::npos) << creator.cacheKey();
}

TEST_F(LayerRasterizerTest, CacheIsEmptiedWholeWhenItWouldPassItsBound) {
  for (std::size_t i = 0; i <= LayerRasterizer::kCacheBound; ++i) {
    state.visibleOverlays = {overlay(OverlayKind::keycap({std::to_string(i)}))};
    rasterizer.layers(state, project);
  }
  EXPECT_EQ(rasterizer.cachedCount(), LayerRasterizer::kCacheBound + 1);
  state.visibleOverlays = {overlay(OverlayKind::keycap({"new"}))};
  rasterizer.layers(state, project);
  EXPECT_EQ(rasterizer.cachedCount(), 1u);
}

}  // namespace
}  // namespace vx::LayerRasterizerTests
