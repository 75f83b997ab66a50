// The smart zoom builder: click groups, their zooms, the joins and the cut before unseen clicks.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "core/Director/SmartDirector.h"
#include "core/Director/ZoomScoring.h"
#include "core/Util/GeometryMath.h"

namespace vx {

namespace {

// A zoom starts this long before its first click and eases out this long after its hold.
constexpr double kLeadIn = 0.45;
constexpr double kTail = 0.55;
// The latest a zoom may start is this long before the end, and a zoom squeezed shorter than
// this at the end is moved back to start there.
constexpr double kShortestAtEnd = 0.8;
constexpr double kShortestZoom = 0.25;
// A fixed view's clicked spot must lie within this share of the half width from the view centre.
constexpr double kFixedViewReach = 0.6;
constexpr double kFollowThresholdFactor = 0.6;
constexpr double kFollowJoinGap = 2.5;
constexpr double kMotionBlur = 0.65;
constexpr double kLoupeSize = 0.17;
// A zoom cut short for an unseen click ends this long before it, and must keep this much hold.
constexpr double kCutBeforeClick = 0.05;
constexpr double kShortestHoldAfterCut = 0.6;

double clickEnd(const ClickEvent& click) { return click.dragEnd.value_or(click.t); }

// A click without a time can be placed nowhere, and would break the order.
std::vector<ClickEvent> sortedByTime(std::span<const ClickEvent> clicks) {
  std::vector<ClickEvent> sorted;
  sorted.reserve(clicks.size());
  std::ranges::copy_if(clicks, std::back_inserter(sorted),
                       [](const ClickEvent& c) { return !std::isnan(c.t); });
  std::ranges::stable_sort(sorted, {}, &ClickEvent::t);
  return sorted;
}

double clamped(double v, double low, double high) { return std::min(std::max(v, low), high); }

UnitPoint2 mean(std::span<const ClickEvent> clicks) {
  double x = 0, y = 0;
  for (const ClickEvent& c : clicks) {
    x += c.position.x;
    y += c.position.y;
  }
  const double n = static_cast<double>(clicks.size());
  return {x / n, y / n};
}

}  // namespace

std::vector<SmartDirector::ZoomCandidate> SmartDirector::merge(std::span<const ClickEvent> clicks,
                                                               const Tuning& tuning) {
  std::vector<ZoomCandidate> candidates;
  for (const ClickEvent& click : clicks) {
    // A click that happened nowhere known gives a zoom nowhere to go.
    if (!click.isPlaced) continue;
    if (!candidates.empty()) {
      ZoomCandidate& last = candidates.back();
      if (click.t - last.end <= tuning.mergeGap &&
          click.position.distance(last.center) <= tuning.mergeDistance) {
        last.clicks.push_back(click);
        last.end = std::max(last.end, clickEnd(click));
        last.center = mean(last.clicks);
        continue;
      }
    }
    candidates.push_back({{click}, click.t, clickEnd(click), click.position});
  }
  return candidates;
}

std::vector<ZoomEvent> SmartDirector::zoomEvents(const RecordingMetadata& metadata, double duration) const {
  const double d = duration;
  if (!(d > 0) || metadata.clicks.empty()) return {};
  const Tuning tune = tuning(mode);
  const std::vector<ZoomCandidate> candidates = merge(sortedByTime(metadata.clicks.get()), tune);
  const ZoomScoring::TypingTimes typing(metadata.keystrokes.get());

  // A recording without a pointer track has nothing to follow: its zooms keep a fixed view.
  const bool follows = settings.zoomFollowsCursor && !metadata.cursorEmbedded;
  const double threshold = follows ? kFollowThresholdFactor * tune.minImportance : tune.minImportance;
  const double join = follows && mode != DemoMode::plain ? kFollowJoinGap : tune.joinGap;
  const double latestStart = std::max(d - kShortestAtEnd, 0.0);

  std::vector<ZoomEvent> zooms;
  for (const ZoomCandidate& c : candidates) {
    const double score = ZoomScoring::importance(c, typing);
    if (!(score >= threshold)) continue;
    const double scale =
        clamped(tune.minScale + score * (tune.maxScale - tune.minScale), tune.minScale, tune.maxScale);
    const double h = 0.5 / scale;
    const UnitPoint2 view = GeometryMath::clampZoomCenter(c.center, scale);
    if (!follows &&
        std::max(std::abs(view.x - c.center.x), std::abs(view.y - c.center.y)) > kFixedViewReach * h) {
      continue;
    }

    double zs = std::max(c.start - kLeadIn, 0.0);
    double zd = ((c.end - c.start) + tune.hold) + kLeadIn + kTail;
    if (zs + zd > d) {
      zd = d - zs;
      if (zd < kShortestAtEnd) {
        zs = latestStart;
        zd = d - latestStart;
      }
    }
    if (zd <= kShortestZoom) continue;

    if (!zooms.empty() && zooms.back().start + zooms.back().duration + join > zs) {
      ZoomEvent& last = zooms.back();
      last.duration = std::max(std::min(std::max(last.end(), zs + zd), d) - last.start, kShortestZoom);
      last.scale = std::min(std::max(last.scale, scale), tune.maxScale);
      last.center = GeometryMath::clampZoomCenter(UnitPoint2::lerp(last.center, c.center, 0.5), last.scale);
      continue;
    }

    const bool anyDrag = std::ranges::any_of(c.clicks, &ClickEvent::isDrag);
    // Moments taken from the pictures are no clicks to count.
    const auto pressed = std::ranges::count_if(c.clicks, [](const ClickEvent& k) { return !k.isInferred; });
    std::optional<std::string> note;
    if (pressed >= 2) note = std::to_string(pressed) + " clicks";
    zooms.emplace_back(UUID::random(), zs, zd, std::min(0.45 * zd, 0.7), std::min(0.35 * zd, 0.5), view,
                       scale, Easing::smooth, settings.motionBlur ? kMotionBlur : 0, true, follows || anyDrag,
                       ZoomStyle::camera, kLoupeSize, std::move(note));
  }
  return endingBeforeUnseenClicks(std::move(zooms), metadata.clicks.get());
}

std::vector<ZoomEvent> SmartDirector::endingBeforeUnseenClicks(std::vector<ZoomEvent> zooms,
                                                               std::span<const ClickEvent> clicks) {
  const std::vector<ClickEvent> sorted = sortedByTime(clicks);
  std::vector<ZoomEvent> kept;
  kept.reserve(zooms.size());
  for (ZoomEvent& z : zooms) {
    if (z.followsCursor) {
      kept.push_back(std::move(z));
      continue;
    }
    const double h = 0.5 / z.scale;
    const double heldFrom = z.start + z.rampIn;
    const double end = z.start + z.duration;
    // Clicks are sorted, so the search starts at the first one past the ramp in.
    auto it = std::ranges::upper_bound(sorted, heldFrom, {}, &ClickEvent::t);
    const auto unseen = std::find_if(it, sorted.end(), [&](const ClickEvent& c) {
      if (!c.isPlaced) return c.t >= end;
      return c.t >= end || std::abs(c.position.x - z.center.x) > h || std::abs(c.position.y - z.center.y) > h;
    });
    if (unseen == sorted.end() || !(unseen->t < end)) {
      kept.push_back(std::move(z));
      continue;
    }
    const double shortened = (unseen->t - kCutBeforeClick) - z.start;
    if (shortened >= z.rampIn + kShortestHoldAfterCut) {
      z.duration = shortened;
      z.rampOut = std::min(0.35 * shortened, z.rampOut);
      kept.push_back(std::move(z));
    }
  }
  return kept;
}

std::vector<ZoomEvent> SmartDirector::clearOfHandMade(std::vector<ZoomEvent> zooms,
                                                      std::span<const ZoomEvent> existing) {
  std::vector<const ZoomEvent*> handMade;
  for (const ZoomEvent& e : existing) {
    if (!e.isAutomatic) handMade.push_back(&e);
  }
  if (handMade.empty()) return zooms;
  const auto overlaps = [](const ZoomEvent& a, const ZoomEvent& b) {
    return a.start + std::max(a.duration, 0.0) > b.start && a.start < b.start + std::max(b.duration, 0.0);
  };
  std::erase_if(zooms, [&](const ZoomEvent& z) {
    return std::ranges::any_of(handMade, [&](const ZoomEvent* m) { return overlaps(z, *m); });
  });
  return zooms;
}

}  // namespace vx
