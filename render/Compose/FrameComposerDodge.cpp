// The camera bubble's dodge plan: when its home is in the way of the zoom, the pointer or the
// loupe, the bubble moves across the canvas, leaving before it is needed and never flickering.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/Director/CursorSmoother.h"
#include "core/Project/SceneMath.h"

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

bool planInputsMatchApartFromZooms(const DemoProject& a, const DemoProject& b) {
  return a.camera == b.camera && a.timeline == b.timeline && a.layoutCues == b.layoutCues &&
         a.cameraMoves == b.cameraMoves && a.metadata.micLevels == b.metadata.micLevels &&
         a.cursor == b.cursor && a.screen == b.screen && a.layout == b.layout &&
         a.sourceSize == b.sourceSize && a.cameraAsset == b.cameraAsset && a.sourceCrop == b.sourceCrop &&
         a.metadata.cursorSamples == b.metadata.cursorSamples && a.canvas == b.canvas;
}

// Whether the blocked steps of one project hold for another but where their zooms differ: the
// plan's inputs and also the camera's start, which fades a bubble or pane over the pointer.
bool inputsMatchApartFromZooms(const DemoProject& a, const DemoProject& b) {
  return a.cameraOffset == b.cameraOffset && planInputsMatchApartFromZooms(a, b);
}

// The plan's entries for a timeline of `duration`; none when nothing can be planned.
std::optional<std::size_t> planSteps(double duration) {
  if (!(duration > 0)) return std::nullopt;
  const auto steps = CheckedMath::stepsCovering(duration, ComposeMath::kTrackInterval, kMostPlanSteps);
  if (!steps) return std::nullopt;
  return static_cast<std::size_t>(*steps) + 1;
}

// The look-ahead, the hold and the ramp over the blocked steps, each a pass with a running index
// rather than a window searched per entry.
std::vector<double> planFrom(const std::vector<std::uint8_t>& blocked) {
  const std::size_t n = blocked.size();
  // Steps from each one to the next blocked step at or after it, counted up to one past the
  // look-ahead.
  std::vector<std::uint8_t> soon(n);
  std::size_t ahead = kLookAhead + 1;
  for (std::size_t i = n; i-- > 0;) {
    ahead = blocked[i] != 0 ? 0 : std::min(ahead + 1, kLookAhead + 1);
    soon[i] = ahead <= kLookAhead ? 1 : 0;
  }
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::vector<double> plan;
  plan.reserve(n);
  std::size_t lastSoon = none;
  for (std::size_t i = 0; i < n; ++i) {
    if (soon[i] != 0) lastSoon = i;
    const double target = lastSoon != none && i - lastSoon <= kHold ? 1 : 0;
    plan.push_back(i == 0 ? target : plan.back() + std::clamp(target - plan.back(), -kRampStep, kRampStep));
  }
  return plan;
}

// The plan steps (half-open ranges) at which two zoom lists can resolve differently. The lists
// agree on a first and a last stretch; a zoom between those, on either side, counts only strictly
// inside its span, so only the steps of those spans (and one on each side, against rounding) are
// tested again. A zoom that lies inside no time changes nothing.
std::vector<std::pair<std::size_t, std::size_t>> changedZoomSteps(const std::vector<ZoomEvent>& a,
                                                                  const std::vector<ZoomEvent>& b,
                                                                  std::size_t n) {
  std::size_t same = 0;
  while (same < a.size() && same < b.size() && a[same] == b[same]) ++same;
  std::size_t sameAtEnd = 0;
  while (sameAtEnd < a.size() - same && sameAtEnd < b.size() - same &&
         a[a.size() - 1 - sameAtEnd] == b[b.size() - 1 - sameAtEnd])
    ++sameAtEnd;
  const auto step = [n](double x) {
    if (!(x > 0)) return std::size_t{0};
    if (!(x < static_cast<double>(n))) return n;
    return static_cast<std::size_t>(x);
  };
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  const auto add = [&](const std::vector<ZoomEvent>& list) {
    for (std::size_t k = same; k + sameAtEnd < list.size(); ++k) {
      const ZoomEvent& e = list[k];
      const double end = e.start + e.duration;
      if (!(e.duration > 0) || std::isnan(e.start) || std::isnan(end)) continue;
      const std::size_t first = step(std::floor(e.start / ComposeMath::kTrackInterval) - 1);
      const std::size_t last = step(std::ceil(end / ComposeMath::kTrackInterval) + 2);
      if (first < last) ranges.emplace_back(first, last);
    }
  };
  add(a);
  add(b);
  return ranges;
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

bool FrameComposer::blockedAtStep(std::size_t i, GeometryMemo& memo) const {
  const Data& d = *data_;
  const double at = static_cast<double>(i) * ComposeMath::kTrackInterval;
  const Data::DodgeSteps* steps = d.dodgeSteps.get();
  const Data::DodgePointer* pointer = d.dodgePointer.get();
  const Data::DodgeCameras* cameras = d.dodgeCameras.get();
  // The frame without its bubble (whose place is being decided) and without what the test does not
  // read: no click, no pointer blur, no overlays, covers or caption. Zoom velocity is not read
  // either, so the zoom is resolved at one time.
  FrameState state(at, d.canvas, d.project.sourceSize);
  if (steps == nullptr || pointer == nullptr || cameras == nullptr || i >= steps->sourceTimes.size() ||
      i >= pointer->pointer.size() || i >= cameras->cameras.size()) {
    const double source = d.sourceTime(at);
    placeScreenAndCamera(state, at, 0, false, source);
    if (homeIsBlocked(state)) return true;
    applyLoupe(state, at);
    placePointer(state, at, 0, source);
    coverPointer(state);
    return homeIsBlocked(state);
  }
  const double source = steps->sourceTimes[i];
  state.camera = cameras->cameras[i];
  state.scene = steps->scenes[i];
  const double presence = steps->presence[i];
  // Most steps show the scene of the step before under the same zoom: its geometry is the same
  // unless a split pane's pan, which follows the time, is in it.
  if (!(memo.known && memo.camera == state.camera && memo.scene == state.scene &&
        memo.presence == presence)) {
    memo.geometry = presentGeometry(state, false, presence);
    const auto panned = [&](SceneLayout scene) {
      return scene == SceneLayout::split && d.project.cameraAsset;
    };
    memo.known = !panned(state.scene.from) && !panned(state.scene.to);
    memo.camera = state.camera;
    memo.scene = state.scene;
    memo.presence = presence;
  }
  applyGeometry(state, memo.geometry, source);
  if (homeIsBlocked(state)) return true;
  applyLoupe(state, at);
  placePointer(state, at, 0, source, &pointer->pointer[i]);
  coverPointer(state);
  return homeIsBlocked(state);
}

std::vector<double> FrameComposer::makeDodgePlan() const {
  const Data& d = *data_;
  if (!dodgeApplies()) return {};
  const auto n = planSteps(d.timelineDuration);
  if (!n) return {};
  std::vector<std::uint8_t> blocked(*n);
  GeometryMemo memo;
  for (std::size_t i = 0; i < *n; ++i) blocked[i] = blockedAtStep(i, memo) ? 1 : 0;
  return planFrom(blocked);
}

void FrameComposer::prepareDodge(Data& d, const Data* before) const {
  const bool sameFrame = before != nullptr && before->canvas == d.canvas && before->fit == d.fit;
  if (sameFrame && dodgeInputsMatch(before->project, d.project)) {
    d.dodge = before->dodge;
    d.dodgeSteps = before->dodgeSteps;
    d.dodgePointer = before->dodgePointer;
    d.dodgeCameras = before->dodgeCameras;
    d.dodgeBlocked = before->dodgeBlocked;
    return;
  }
  const auto n = d.dodges ? planSteps(d.timelineDuration) : std::nullopt;
  if (!n) return;
  const DemoProject& p = d.project;
  const auto stepTime = [](std::size_t i) { return static_cast<double>(i) * ComposeMath::kTrackInterval; };

  const Data::DodgeSteps* earlierSteps = before != nullptr ? before->dodgeSteps.get() : nullptr;
  if (earlierSteps != nullptr && earlierSteps->sourceTimes.size() == *n &&
      earlierSteps->timeline == p.timeline && earlierSteps->layoutCues == p.layoutCues &&
      earlierSteps->layout == p.layout && earlierSteps->camera == p.camera &&
      earlierSteps->micLevels == p.metadata.micLevels) {
    d.dodgeSteps = before->dodgeSteps;
  } else {
    auto steps = std::make_shared<Data::DodgeSteps>();
    steps->timeline = p.timeline;
    steps->layoutCues = p.layoutCues;
    steps->layout = p.layout;
    steps->camera = p.camera;
    steps->micLevels = p.metadata.micLevels;
    steps->sourceTimes.reserve(*n);
    steps->scenes.reserve(*n);
    steps->presence.reserve(*n);
    for (std::size_t i = 0; i < *n; ++i) {
      const double at = stepTime(i);
      const double source = d.sourceTime(at);
      steps->sourceTimes.push_back(source);
      steps->scenes.push_back(
          SceneMath::blend(Data::switchesUpTo(d.cues, d.cueTimes, at), p.baseScene(), at));
      steps->presence.push_back(cameraPresence(source));
    }
    d.dodgeSteps = std::move(steps);
  }

  const Data::DodgePointer* earlierPointer = before != nullptr ? before->dodgePointer.get() : nullptr;
  if (earlierPointer != nullptr && earlierPointer->pointer.size() == *n &&
      earlierPointer->timeline == p.timeline && earlierPointer->samples == p.metadata.cursorSamples &&
      earlierPointer->loops == p.cursor.loops) {
    d.dodgePointer = before->dodgePointer;
  } else {
    auto pointer = std::make_shared<Data::DodgePointer>();
    pointer->timeline = p.timeline;
    pointer->samples = p.metadata.cursorSamples;
    pointer->loops = p.cursor.loops;
    const std::span<const CursorSample> samples = pointer->samples.get();
    const std::vector<double>& sourceTimes = d.dodgeSteps->sourceTimes;
    // The steps' source times mostly rise a little at a time, so a path in time order is walked
    // once instead of searched from the top for every step.
    const bool ordered = CursorSmoother::inTimeOrder(samples);
    std::size_t near = 0;
    pointer->pointer.reserve(*n);
    for (std::size_t i = 0; i < *n; ++i) {
      const double source = sourceTimes[i];
      pointer->pointer.push_back(
          loopedPointer(stepTime(i), ordered ? CursorSmoother::position(samples, source, near)
                                             : CursorSmoother::position(samples, source)));
    }
    d.dodgePointer = std::move(pointer);
  }

  const bool zoomsMoved = before != nullptr && before->project.zoomEvents != p.zoomEvents;
  const auto changed = zoomsMoved ? changedZoomSteps(before->project.zoomEvents, p.zoomEvents, *n)
                                  : std::vector<std::pair<std::size_t, std::size_t>>{};
  const Data::DodgeCameras* earlierCameras = before != nullptr ? before->dodgeCameras.get() : nullptr;
  // Only a zoom that follows the pointer reads its path.
  const auto follows = [](const std::vector<ZoomEvent>& zooms) {
    return std::ranges::any_of(zooms, [](const ZoomEvent& e) { return e.followsCursor && !e.isLoupe(); });
  };
  const bool camerasHold = earlierCameras != nullptr && earlierCameras->cameras.size() == *n &&
                           earlierCameras->timeline == p.timeline &&
                           earlierCameras->sourceCrop == p.sourceCrop &&
                           (earlierCameras->samples == p.metadata.cursorSamples ||
                            (!follows(earlierCameras->zooms) && !follows(p.zoomEvents)));
  if (camerasHold && earlierCameras->zooms == p.zoomEvents) {
    d.dodgeCameras = before->dodgeCameras;
  } else {
    auto cameras = std::make_shared<Data::DodgeCameras>();
    cameras->zooms = p.zoomEvents;
    cameras->samples = p.metadata.cursorSamples;
    cameras->timeline = p.timeline;
    cameras->sourceCrop = p.sourceCrop;
    if (camerasHold) {
      cameras->cameras = earlierCameras->cameras;
      for (const auto& [first, last] : changed) {
        for (std::size_t i = first; i < last; ++i) cameras->cameras[i] = cameraAt(stepTime(i), 0);
      }
    } else {
      cameras->cameras.reserve(*n);
      for (std::size_t i = 0; i < *n; ++i) cameras->cameras.push_back(cameraAt(stepTime(i), 0));
    }
    d.dodgeCameras = std::move(cameras);
  }

  std::vector<std::uint8_t> blocked;
  GeometryMemo memo;
  const bool onlyZoomsMoved = sameFrame && before->dodgeBlocked && before->dodgeBlocked->size() == *n &&
                              inputsMatchApartFromZooms(before->project, p);
  if (onlyZoomsMoved) {
    blocked = *before->dodgeBlocked;
    for (const auto& [first, last] : changed) {
      for (std::size_t i = first; i < last; ++i) blocked[i] = blockedAtStep(i, memo) ? 1 : 0;
    }
  } else {
    blocked.resize(*n);
    for (std::size_t i = 0; i < *n; ++i) blocked[i] = blockedAtStep(i, memo) ? 1 : 0;
  }
  d.dodge = planFrom(blocked);
  d.dodgeBlocked = std::make_shared<const std::vector<std::uint8_t>>(std::move(blocked));
}

double FrameComposer::dodgeAmount(double at) const {
  const std::vector<double>& plan = data_->dodge.get();
  if (plan.empty()) return 0;
  return ComposeMath::smoothStep(ComposeMath::sampleTrack(plan, at));
}

bool FrameComposer::dodgeInputsMatch(const DemoProject& a, const DemoProject& b) {
  // The project's canvas too: it picks the split a layout cue switches to.
  return a.zoomEvents == b.zoomEvents && planInputsMatchApartFromZooms(a, b);
}

}  // namespace vx
