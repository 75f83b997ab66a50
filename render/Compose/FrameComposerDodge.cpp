// The camera bubble's dodge plan: when its home is in the way of the zoom, the pointer or the
// loupe, the bubble moves across the canvas, leaving before it is needed and never flickering.
#include <algorithm>
#include <cmath>

#include "core/Project/DocumentTime.h"
#include "core/Util/CheckedMath.h"
#include "render/Compose/ComposeMath.h"
#include "render/Compose/FrameComposer.h"
#include "render/Compose/FrameComposerData.h"

namespace vx {

namespace {

// The plan leaves 0.6 s ahead of a block, holds 1.0 s after it, and moves a fifth per 0.1 s.
constexpr std::size_t kLookAhead = 6;
constexpr std::size_t kHold = 10;
constexpr double kRampStep = 0.2;
// A zoom below this scale is not in the way.
constexpr double kBlockingScale = 1.05;
constexpr double kVisiblePointer = 0.3;
constexpr double kPointerMargin = 8;  // pixels at least
// The plan covers at most a day, the longest a recording lasts; a longer timeline is not dodged.
constexpr auto kMostPlanSteps = static_cast<std::int64_t>(DocumentTime::kLongest / ComposeMath::kTrackInterval);

// Whether the zoom centre lies in the part of the picture the bubble's placement covers.
bool centreIsUnder(CameraPlacement placement, UnitPoint2 c) {
  const bool top = c.y < 0.5;
  const bool left = c.x < 0.5;
  switch (placement) {
    case CameraPlacement::left:
      return c.x < 0.4;
    case CameraPlacement::right:
      return c.x > 0.6;
    case CameraPlacement::top:
      return c.y < 0.4;
    case CameraPlacement::bottom:
      return c.y > 0.6;
    case CameraPlacement::topLeft:
      return top && left;
    case CameraPlacement::topRight:
      return top && !left;
    case CameraPlacement::bottomLeft:
      return !top && left;
    case CameraPlacement::bottomRight:
      return !top && !left;
  }
  return false;
}

}  // namespace

bool FrameComposer::dodgeApplies() const {
  const DemoProject& p = data_->project;
  const bool bubbleCanShow =
      (!p.layout.isSplit() && p.camera.isEnabled && !p.camera.fillsCanvas) ||
      std::ranges::any_of(p.layoutCues, [](const LayoutCue& cue) { return cue.scene == SceneLayout::overlay; });
  return bubbleCanShow && !p.camera.position && p.camera.avoidsContent && !p.hasCameraMoves();
}

bool FrameComposer::homeIsBlocked(const FrameState& state) const {
  const Data& d = *data_;
  const RectF& home = d.home;
  if (state.camera.scale > kBlockingScale && centreIsUnder(d.project.camera.placement, state.camera.center)) {
    return true;
  }
  if (state.cursorCanvasPoint && state.cursorOpacity > kVisiblePointer) {
    const double m = std::max(kPointerMargin, state.cursorSizePx);
    const PointF c = *state.cursorCanvasPoint;
    if (home.minX() - m <= c.x && c.x <= home.maxX() + m && home.minY() - m <= c.y && c.y <= home.maxY() + m) {
      return true;
    }
  }
  if (state.loupeCanvasCenter && state.loupeRadiusPx > 0) {
    const PointF c = *state.loupeCanvasCenter;
    const double dx = c.x - std::clamp(c.x, home.minX(), home.maxX());
    const double dy = c.y - std::clamp(c.y, home.minY(), home.maxY());
    if (std::sqrt(dx * dx + dy * dy) < state.loupeRadiusPx) return true;
  }
  return false;
}

bool FrameComposer::blockedAt(double at) const {
  const Data& d = *data_;
  // The frame without its bubble (whose place is being decided) and without what the test does not
  // read: no click, no pointer blur, no overlays, covers or caption. Zoom velocity is not read
  // either, so the zoom is resolved at one time.
  FrameState state(at, d.canvas, d.project.sourceSize);
  const double source = d.sourceTime(at);
  placeScreenAndCamera(state, at, 0, false, source);
  if (homeIsBlocked(state)) return true;
  applyLoupe(state, at);
  placePointer(state, at, 0, source);
  coverPointer(state);
  return homeIsBlocked(state);
}

std::vector<double> FrameComposer::makeDodgePlan() const {
  const Data& d = *data_;
  std::vector<double> plan;
  const double duration = d.timelineDuration;
  if (!dodgeApplies() || !(duration > 0)) return plan;
  const auto steps = CheckedMath::stepsCovering(duration, ComposeMath::kTrackInterval, kMostPlanSteps);
  if (!steps) return plan;
  const auto n = static_cast<std::size_t>(*steps) + 1;

  // One sweep over the timeline for the blocks, then the look-ahead, the hold and the ramp, each a
  // pass with a running index rather than a window searched per entry.
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::vector<std::size_t> nextBlocked(n, none);
  for (std::size_t i = n; i-- > 0;) {
    const bool blocked = blockedAt(static_cast<double>(i) * ComposeMath::kTrackInterval);
    nextBlocked[i] = blocked ? i : (i + 1 < n ? nextBlocked[i + 1] : none);
  }
  plan.reserve(n);
  std::size_t lastSoon = none;
  for (std::size_t i = 0; i < n; ++i) {
    if (nextBlocked[i] != none && nextBlocked[i] - i <= kLookAhead) lastSoon = i;
    const double target = lastSoon != none && i - lastSoon <= kHold ? 1 : 0;
    plan.push_back(i == 0 ? target : plan.back() + std::clamp(target - plan.back(), -kRampStep, kRampStep));
  }
  return plan;
}

double FrameComposer::dodgeAmount(double at) const {
  const std::vector<double>& plan = data_->dodge;
  if (plan.empty()) return 0;
  return ComposeMath::smoothStep(ComposeMath::sampleTrack(plan, at));
}

bool FrameComposer::dodgeInputsMatch(const DemoProject& a, const DemoProject& b) {
  // The project's canvas too: it picks the split a layout cue switches to.
  return a.camera == b.camera && a.zoomEvents == b.zoomEvents && a.timeline == b.timeline &&
         a.layoutCues == b.layoutCues && a.cameraMoves == b.cameraMoves &&
         a.metadata.micLevels == b.metadata.micLevels && a.cursor == b.cursor && a.screen == b.screen &&
         a.layout == b.layout && a.sourceSize == b.sourceSize && a.cameraAsset == b.cameraAsset &&
         a.sourceCrop == b.sourceCrop && a.metadata.cursorSamples == b.metadata.cursorSamples &&
         a.canvas == b.canvas;
}

}  // namespace vx
