#include <gtest/gtest.h>

#include <vector>

#include "core/Director/AutoPan.h"
#include "core/Director/CursorSmoother.h"
#include "core/Privacy/ProjectRedactions.h"
#include "core/Project/DemoProject.h"
#include "render/Compose/ComposeFixtures.h"
#include "render/Compose/FrameComposer.h"

namespace vx {
namespace {

using ComposeFixtures::project;

std::vector<CursorSample> wandering(double duration) {
  return ComposeFixtures::path(duration, 1.0 / 60, [](double t) {
    return UnitPoint2{0.5 + 0.4 * std::sin(t * 0.9), 0.5 + 0.35 * std::cos(t * 1.7)};
  });
}

TitleCard card(std::string text, double duration) {
  TitleCard c;
  c.text = std::move(text);
  c.duration = duration;
  return c;
}

TEST(FrameComposerSetUp, EvensTheCanvasAndTakesTheExportFit) {
  DemoProject p = project(5);
  p.canvas = {1281, 721};
  p.export_.fit = ContentFit::fill;
  const FrameComposer composer(p);
  EXPECT_EQ(composer.canvas(), (Size2{1280, 720}));
  EXPECT_EQ(composer.fit(), ContentFit::fill);
  EXPECT_EQ(FrameComposer(p, Size2{641, 361}, ContentFit::stretch).canvas(), (Size2{640, 360}));
  EXPECT_EQ(FrameComposer(p, Size2{641, 361}, ContentFit::stretch).fit(), ContentFit::stretch);
}

TEST(FrameComposerFrames, TitleCardsAndTheIntroShift) {
  DemoProject p = project(10);
  p.camera.isEnabled = true;
  p.metadata.cursorSamples = wandering(10);
  p.intro = card("Welcome", 2);
  p.outro = card("Thanks", 3);
  const FrameComposer composer(p);

  const FrameState intro = composer.state(1, 1.0 / 60);
  ASSERT_TRUE(intro.titleCard);
  EXPECT_EQ(intro.titleCard->card.text, "Welcome");
  EXPECT_DOUBLE_EQ(intro.titleCard->progress, 0.5);
  FrameState only(1, composer.canvas(), p.sourceSize);
  only.titleCard = intro.titleCard;
  EXPECT_EQ(intro, only);  // nothing but the card
  EXPECT_EQ(intro.cameraOpacity, 1);
  EXPECT_EQ(intro.cursorOpacity, 0);
  EXPECT_FALSE(intro.cameraBubbleRect);

  EXPECT_EQ(composer.state(5, 1.0 / 60), composer.timelineState(3, 1.0 / 60, true));
  const FrameState past = composer.state(2 + 10 + 3 + 4, 1.0 / 60);
  ASSERT_TRUE(past.titleCard);
  EXPECT_EQ(past.titleCard->card.text, "Thanks");
  EXPECT_EQ(past.titleCard->progress, 1);

  p.intro = card(" ", 2);  // blank: no card and no shift
  p.outro.reset();
  const FrameComposer blank(p);
  EXPECT_EQ(blank.state(5, 0), blank.timelineState(5, 0, true));
  // Past the timeline's end the last clip's end holds.
  EXPECT_EQ(blank.state(15, 0).cursorPosition, blank.state(10, 0).cursorPosition);
  EXPECT_EQ(blank.state(15, 0).time, 15);
}

TEST(FrameComposerFrames, OverlaysCaptionsAndTheSourceCrop) {
  DemoProject p = project(10);
  const auto overlay = [](double start, double duration) {
    return Overlay(UUID::random(), OverlayKind::callout("note"), start, duration, {0.5, 0.5}, 0.05,
                   RGBAColor::white(), std::nullopt, OverlayAnimation::none, OverlayAnimation::none, 0,
                   false);
  };
  p.overlays = {overlay(5, 2), overlay(1, 8), overlay(3, 2), overlay(2, 1)};
  p.overlays[0].duration = -1;  // never visible
  p.captions.isEnabled = true;
  p.captions.cues = std::vector<CaptionCue>{CaptionCue(UUID::random(), 4, 2, "later in the list", {}),
                                            CaptionCue(UUID::random(), 3, 2, "first", {})};
  const FrameComposer composer(p);
  const FrameState s = composer.timelineState(3, 0, true);
  ASSERT_EQ(s.visibleOverlays.size(), 2U);  // starts at 3 counts, the one ending at 3 does not
  EXPECT_EQ(s.visibleOverlays[0], p.overlays[1]);
  EXPECT_EQ(s.visibleOverlays[1], p.overlays[2]);
  EXPECT_EQ(composer.timelineState(5.5, 0, true).visibleOverlays, std::vector<Overlay>{p.overlays[1]});
  EXPECT_EQ(composer.timelineState(4.5, 0, true).captionCue->text, "later in the list");
  EXPECT_EQ(composer.timelineState(3.5, 0, true).captionCue->text, "first");
  EXPECT_FALSE(composer.timelineState(6.5, 0, true).captionCue);
  p.captions.isEnabled = false;
  EXPECT_FALSE(FrameComposer(p).timelineState(4.5, 0, true).captionCue);

  DemoProject crop = project(10);
  // The zoom centre, 0.2 into a crop half the frame wide, is 0.2 of the crop: held to 0.25 at scale 2.
  crop.sourceCrop = NormalizedRect{0.2, 0, 0.5, 1};
  crop.zoomEvents = {ComposeFixtures::zoom(1, 4, 2, {0.3, 0.5})};
  crop.zoomEvents[0].rampIn = 0.1;
  const FrameComposer cropped(crop);
  EXPECT_DOUBLE_EQ(cropped.timelineState(3, 0, true).camera.center.x, 0.25);
  EXPECT_DOUBLE_EQ(cropped.timelineState(0.5, 0, true).camera.center.x, 0.5);
}

TEST(FrameComposerFrames, CoveredRegionsOfTheClipsAsset) {
  DemoProject p = project(10);
  const auto track = [](double start, double end, NormalizedRect rect, RedactionStyle style,
                        std::optional<std::string> asset) {
    return RedactionTrack(UUID::random(), SensitiveKind::email, "a…@b.c", "hash", std::move(asset), start,
                          end, {{start, rect}}, style, true, true);
  };
  p.redactions = {track(1, 5, {0.1, 0.1, 0.2, 0.1}, RedactionStyle::mask, std::nullopt),
                  track(2, 6, {0.25, 0.15, 0.2, 0.1}, RedactionStyle::mask, "screen.mov"),
                  track(2, 6, {0.25, 0.15, 0.2, 0.1}, RedactionStyle::blur, "other.mov"),
                  track(3, 4, {0.6, 0.6, 0.1, 0.1}, RedactionStyle::blur, std::nullopt),
                  track(0, 9, {0.8, 0.8, 0.1, 0.1}, RedactionStyle::mask, std::nullopt)};
  p.redactions[4].isEnabled = false;
  const FrameComposer composer(p);
  const FrameState s = composer.timelineState(3.5, 0, true);
  // The two masks that overlap stay two rectangles; the blur of another asset and the disabled
  // track are left out.
  ASSERT_EQ(s.redactions.size(), 3U);
  EXPECT_EQ(s.redactions[0], (ActiveRedaction{{0.1, 0.1, 0.2, 0.1}, RedactionStyle::mask}));
  EXPECT_EQ(s.redactions[1], (ActiveRedaction{{0.25, 0.15, 0.2, 0.1}, RedactionStyle::mask}));
  EXPECT_EQ(s.redactions[2], (ActiveRedaction{{0.6, 0.6, 0.1, 0.1}, RedactionStyle::blur}));
  EXPECT_EQ(composer.timelineState(5.5, 0, true).redactions.size(), 1U);
  EXPECT_TRUE(composer.timelineState(9.5, 0, true).redactions.empty());

  // At every time, the project's own active covers, each as it is.
  for (double t = 0; t < 10; t += 0.25) {
    std::vector<ActiveRedaction> want;
    for (const auto& cover : ProjectRedactions::activeRedactions(p, t, "screen.mov")) {
      want.push_back({cover.rect, cover.track->style});
    }
    EXPECT_EQ(composer.timelineState(t, 0, true).redactions, want) << t;
  }
}

// Covers on three consecutive lines (a card number, a path, a phone number) that touch are drawn
// as three rectangles: the text between and beside them stays visible.
TEST(FrameComposerFrames, TouchingCoversAreNotJoinedIntoTheirBounds) {
  DemoProject p = project(10);
  const auto track = [](NormalizedRect rect) {
    return RedactionTrack(UUID::random(), SensitiveKind::card, "•••• 4242", "hash", std::nullopt, 0, 10,
                          {{0, rect}}, RedactionStyle::mask, true, true);
  };
  p.redactions = {track({0.10, 0.40, 0.20, 0.03}), track({0.40, 0.43, 0.30, 0.03}),
                  track({0.05, 0.46, 0.15, 0.03})};
  const FrameState s = FrameComposer(p).timelineState(2, 0, true);
  ASSERT_EQ(s.redactions.size(), 3U);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(s.redactions[i].rect, p.redactions[i].keyframes[0].rect);
}

TEST(FrameComposerSetUp, FollowPathsPerZoom) {
  DemoProject p = project(10);
  p.metadata.cursorSamples = wandering(10);
  ZoomEvent follow = ComposeFixtures::zoom(1, 3, 2, {0.5, 0.5});
  follow.followsCursor = true;
  ZoomEvent sameScale = ComposeFixtures::zoom(5, 3, 2, {0.5, 0.5});
  sameScale.followsCursor = true;
  ZoomEvent loupe = follow;
  loupe.id = UUID::random();
  loupe.style = ZoomStyle::loupe;
  p.zoomEvents = {follow, loupe, sameScale};
  const FrameComposer composer(p);
  ASSERT_EQ(composer.followPaths().size(), 2U);
  EXPECT_EQ(composer.followVisible().at(follow.id), 0.5);
  EXPECT_EQ(composer.followPaths().at(follow.id).get(),
            AutoPan(0.34, 0.85).path(p.metadata.cursorSamples.get(), {0.5, 0.5}));
  EXPECT_TRUE(
      composer.followPaths().at(follow.id).sharesStorageWith(composer.followPaths().at(sameScale.id)));
  EXPECT_FALSE(composer.followPaths().contains(loupe.id));
  EXPECT_TRUE(composer.panPath().empty());
  EXPECT_FALSE(composer.panVisible());

  // The following zoom points where its path is.
  const FrameState s = composer.timelineState(2.5, 0, true);
  const auto centre = CursorSmoother::position(composer.followPaths().at(follow.id).get(), 2.5);
  EXPECT_NEAR(s.camera.center.x, std::clamp(centre->x, 0.25, 0.75), 1e-9);
}

TEST(FrameComposerSetUp, ReusesWhatDidNotChange) {
  DemoProject p = project(20);
  p.metadata.cursorSamples = wandering(20);
  p.metadata.micLevels = std::vector<float>(200, 0.05F);
  p.camera.isEnabled = true;
  p.camera.hidesWhenSilent = true;
  p.cameraAsset = "camera.mov";
  p.layoutCues = {LayoutCue(UUID::random(), 5, SceneLayout::split)};
  ZoomEvent follow = ComposeFixtures::zoom(1, 3, 2, {0.5, 0.5});
  follow.followsCursor = true;
  p.zoomEvents = {follow};
  const FrameComposer first(p);
  ASSERT_FALSE(first.panPath().empty());
  ASSERT_FALSE(first.dodge().empty());

  DemoProject restyled = p;
  restyled.background = BackgroundStyle::solid(RGBAColor::black());
  const FrameComposer reused(restyled, std::nullopt, std::nullopt, &first);
  const FrameComposer fresh(restyled);
  EXPECT_EQ(reused, fresh);
  EXPECT_TRUE(reused.panPath().sharesStorageWith(first.panPath()));
  EXPECT_TRUE(reused.followPaths().at(follow.id).sharesStorageWith(first.followPaths().at(follow.id)));
  EXPECT_EQ(reused.timelineState(7, 1.0 / 60, true), fresh.timelineState(7, 1.0 / 60, true));

  DemoProject moved = p;
  moved.metadata.cursorSamples = wandering(19);
  const FrameComposer redone(moved, std::nullopt, std::nullopt, &first);
  EXPECT_EQ(redone, FrameComposer(moved));
  EXPECT_FALSE(redone.panPath().sharesStorageWith(first.panPath()));
  EXPECT_NE(redone.lastMoveTimes(), first.lastMoveTimes());

  // Other changes each redo what depends on them, and the result equals a fresh composer.
  DemoProject zoomed = p;
  zoomed.zoomEvents[0].scale = 3;
  DemoProject louder = p;
  louder.metadata.micLevels = std::vector<float>(200, 0.0F);
  DemoProject resized = p;
  for (const DemoProject* q : {&zoomed, &louder, &resized}) {
    const std::optional<Size2> canvas = q == &resized ? std::optional<Size2>(Size2{1280, 720}) : std::nullopt;
    EXPECT_EQ(FrameComposer(*q, canvas, std::nullopt, &first), FrameComposer(*q, canvas));
  }
  EXPECT_NE(FrameComposer(louder, std::nullopt, std::nullopt, &first).speechPresence(),
            first.speechPresence());
}

}  // namespace
}  // namespace vx
