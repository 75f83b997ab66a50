// Filling a reused FrameState allocates nothing once it has held the items of the frames. This
// executable's allocations are counted per thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/Project/DemoProject.h"
#include "render/Compose/ComposeFixtures.h"
#include "render/Compose/FrameComposer.h"
#include "support/AllocationCounter.h"

namespace vx {
namespace {

// Everything a frame can hold at once: a dodging bubble, a following zoom, loupes, the pointer
// with clicks and blur, a split cue, covers, overlays and a caption with texts too long to be kept
// inside a string.
DemoProject busyProject() {
  DemoProject p = ComposeFixtures::project(60);
  p.camera.isEnabled = true;
  p.camera.tracksFace = true;
  p.cameraAsset = "camera.mov";
  p.cameraFaces = std::vector<FaceSample>{{0, {0.4, 0.3, 0.2, 0.2}, std::nullopt, std::nullopt},
                                          {30, {0.5, 0.3, 0.2, 0.2}, std::nullopt, std::nullopt},
                                          {60, {0.4, 0.35, 0.2, 0.2}, std::nullopt, std::nullopt}};
  p.metadata.cursorSamples = ComposeFixtures::path(60, 1.0 / 60, [](double t) {
    return UnitPoint2{0.5 + 0.45 * std::sin(t * 0.8), 0.5 + 0.4 * std::cos(t * 1.1)};
  });
  std::vector<ClickEvent> clicks;
  for (int i = 0; i < 60; ++i) clicks.emplace_back(UUID::random(), i + 0.3, UnitPoint2{0.3, 0.6}, MouseButton::left);
  p.metadata.clicks = clicks;
  ZoomEvent follow = ComposeFixtures::zoom(5, 10, 2, {0.5, 0.5});
  follow.followsCursor = true;
  ZoomEvent loupe = ComposeFixtures::zoom(20, 8, 2.5, {0.5, 0.5});
  loupe.style = ZoomStyle::loupe;
  loupe.followsCursor = true;
  p.zoomEvents = {follow, loupe, ComposeFixtures::zoom(32, 6, 1.7, {0.8, 0.8})};
  p.layoutCues = {LayoutCue(UUID::random(), 40, SceneLayout::split), LayoutCue(UUID::random(), 50, SceneLayout::overlay)};
  const std::string text = "A note long enough that no string keeps it inside itself";
  for (int i = 0; i < 3; ++i) {
    p.overlays.emplace_back(UUID::random(), OverlayKind::title(text, text), 0, 60, UnitPoint2{0.5, 0.2}, 0.05,
                            RGBAColor::white(), std::nullopt, OverlayAnimation::fade, OverlayAnimation::fade, 0.3, false);
  }
  p.captions.isEnabled = true;
  p.captions.cues = std::vector<CaptionCue>{CaptionCue(UUID::random(), 0, 60, text, {{"A", 0, 1}, {text, 1, 2}})};
  for (int i = 0; i < 6; ++i) {
    p.redactions.push_back(RedactionTrack(UUID::random(), SensitiveKind::apiKey, "sk-…", "hash", std::nullopt, i * 10,
                                          i * 10 + 15, {{i * 10.0, {0.1 * i, 0.1, 0.12, 0.05}}, {i * 10 + 15.0, {0.1 * i, 0.2, 0.12, 0.05}}},
                                          i % 2 == 0 ? RedactionStyle::mask : RedactionStyle::blur, true, true));
  }
  return p;
}

TEST(FrameComposerAllocations, NoneInSteadyState) {
  const FrameComposer composer(busyProject());
  ASSERT_FALSE(composer.dodge().empty());
  FrameState state;
  const auto play = [&] {
    double check = 0;
    for (int frame = 0; frame < 60 * 60; ++frame) {
      composer.state(frame / 60.0, 1.0 / 60, state);
      check += state.cursorOpacity + static_cast<double>(state.redactions.size()) + state.cameraOpacity;
    }
    return check;
  };
  const double first = play();
  ASSERT_EQ(state.visibleOverlays.size(), 3U);
  ASSERT_TRUE(state.captionCue);
  const std::uint64_t before = test::allocationsOnThisThread;
  ASSERT_GT(before, 0U);  // the count is live
  const double second = play();
  EXPECT_EQ(test::allocationsOnThisThread - before, 0U);
  EXPECT_EQ(first, second);
  // The state filled in place is the state made afresh.
  EXPECT_EQ(state, composer.state(3599 / 60.0, 1.0 / 60));
}

}  // namespace
}  // namespace vx
