// The pointer, the click highlight and the loupe of a timeline frame: idle fading, the loop glide
// home, motion blur, and the lens mapping every position passes through.
#include <algorithm>
#include <cmath>

#include "core/Director/CursorSmoother.h"
#include "core/Project/LoupeResolver.h"
#include "core/Util/Easing.h"
#include "render/Compose/FrameComposer.h"
#include "render/Compose/FrameComposerData.h"

namespace vx {

namespace {

constexpr double kPointerSize = 0.038;   // of the canvas's shorter side, at cursor size 1
constexpr double kClickRadius = 0.055;   // of the canvas's shorter side
constexpr double kShortestClick = 0.05;  // seconds
constexpr double kMovedDistance = 0.002;  // source units between samples that count as a move
constexpr double kIdleFade = 0.4;         // seconds
// Blur shorter than this is none; longer than this many pointer sizes is cut to it.
constexpr double kLeastBlur = 1.5;
constexpr double kLongestBlur = 4;
constexpr double kEdgeFade = 0.02;  // of the content's shorter side
// The cursor-following loupe averages the pointer over ±0.09 s with a triangle of weights.
constexpr int kFollowTaps = 6;
constexpr double kFollowTapSpacing = 0.015;
constexpr double kLensSteps = 24;

bool inside(const RectF& r, PointF p) { return r.minX() <= p.x && p.x <= r.maxX() && r.minY() <= p.y && p.y <= r.maxY(); }

double growth(double scale) { return std::sqrt(std::max(scale, 1.0)); }

}  // namespace

std::vector<double> FrameComposer::lastMoveTimes(std::span<const CursorSample> samples) {
  std::vector<double> times;
  times.reserve(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (i == 0) {
      times.push_back(0);
    } else if (samples[i - 1].position.distance(samples[i].position) > kMovedDistance) {
      times.push_back(samples[i].t);
    } else {
      times.push_back(times.back());
    }
  }
  return times;
}

std::optional<UnitPoint2> FrameComposer::cursorSourcePosition(double at) const {
  const Data& d = *data_;
  return loopedPointer(at,
                       CursorSmoother::position(d.project.metadata.cursorSamples.get(), d.sourceTime(at)));
}

std::optional<UnitPoint2> FrameComposer::loopedPointer(double at, std::optional<UnitPoint2> p) const {
  const Data& d = *data_;
  if (!p || !d.project.cursor.loops || !(d.loopWindow > 0) || !d.loopHome) return p;
  const double glideStart = d.timelineDuration - d.loopWindow;
  if (!(at > glideStart)) return p;
  const double e = apply(Easing::smooth, std::min((at - glideStart) / d.loopWindow, 1.0));
  return UnitPoint2::lerp(*p, *d.loopHome, e);
}

double FrameComposer::cursorOpacity(double atSource) const {
  const Data& d = *data_;
  const double hideAfter = d.project.cursor.idleHideAfter;
  if (!(hideAfter > 0)) return 1;
  const auto& samples = d.project.metadata.cursorSamples.get();
  const auto after = std::upper_bound(samples.begin(), samples.end(), atSource,
                                      [](double t, const CursorSample& s) { return t < s.t; });
  const double idle =
      after == samples.begin()
          ? atSource
          : atSource - d.lastMoveTimes.get()[static_cast<std::size_t>(after - samples.begin() - 1)];
  if (idle > hideAfter) return std::max(0.0, 1 - (idle - hideAfter) / kIdleFade);
  return 1;
}

double FrameComposer::visibility(PointF p, const RectF& r) {
  if (!(r.width > 0) || !(r.height > 0)) return 0;
  const double d = std::min({p.x - r.minX(), r.maxX() - p.x, p.y - r.minY(), r.maxY() - p.y});
  if (d >= 0) return 1;
  return std::max(0.0, 1 + d / (kEdgeFade * std::min(r.width, r.height)));
}

std::optional<UnitPoint2> FrameComposer::loupeFollowPoint(double at) const {
  const Data& d = *data_;
  const auto& samples = d.project.metadata.cursorSamples.get();
  if (samples.empty()) return std::nullopt;
  const double s = d.sourceTime(at);
  double x = 0;
  double y = 0;
  double weights = 0;
  for (int i = -kFollowTaps; i <= kFollowTaps; ++i) {
    const auto p = CursorSmoother::position(samples, s + kFollowTapSpacing * i);
    if (!p) continue;
    const double w = kFollowTaps + 1 - std::abs(i);
    x += w * p->x;
    y += w * p->y;
    weights += w;
  }
  if (!(weights > 0)) return std::nullopt;
  return UnitPoint2{x / weights, y / weights};
}

FrameComposer::LensPoint FrameComposer::throughLoupe(PointF p, PointF centre, double radius, double magnification) {
  const double M = magnification;
  const double R = radius;
  if (!(R > 0) || !(M > 1.0001)) return {p, 1};
  const double dx = p.x - centre.x;
  const double dy = p.y - centre.y;
  const double dist = std::sqrt(dx * dx + dy * dy);
  if (dist >= R) return {p, 1};
  if (dist <= 1e-9) return {p, M};
  // The magnification at displayed radial fraction ρ: flat inside, easing to 1 at the rim.
  constexpr double rim = 1 - loupeFlatRadius;
  const auto m = [&](double rho) {
    const double x = std::clamp((rho - loupeFlatRadius) / rim, 0.0, 1.0);
    return M + (1 - M) * (x * x * (3 - 2 * x));
  };
  const double u = dist / R;
  double rho = M * u;
  if (rho > loupeFlatRadius) {
    double lo = loupeFlatRadius;
    double hi = 1;
    for (int step = 0; step < kLensSteps; ++step) {
      const double mid = (lo + hi) / 2;
      if (u > mid / m(mid)) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    rho = (lo + hi) / 2;
  }
  const double k = R * rho / dist;
  return {{centre.x + dx * k, centre.y + dy * k}, m(rho)};
}

FrameComposer::LensPoint FrameComposer::viaLoupe(PointF point, const FrameState& state) const {
  if (!state.loupe || !state.loupeCanvasCenter) return {point, 1};
  return throughLoupe(point, *state.loupeCanvasCenter, state.loupeRadiusPx, state.loupe->magnification);
}

void FrameComposer::applyLoupe(FrameState& state, double at) const {
  const Data& d = *data_;
  if (!d.hasLoupes) return;
  const IntervalIndex::Range near = d.zoomSpans.candidates(at);
  const auto l = LoupeResolver::resolve(std::span(d.zooms).subspan(near.first, near.last - near.first), at,
                                        [&](const ZoomEvent& e, double t) { return zoomCentre(e, t); });
  if (!l) return;
  const double m = std::min(state.contentRect.width, state.contentRect.height);
  if (!(m > 0)) return;
  PointF c = canvasPoint(l->center, state);
  const RectF bounds = state.clipRect.isEmpty() ? state.contentRect : state.contentRect.intersection(state.clipRect);
  if (!bounds.isNull()) c = {std::clamp(c.x, bounds.minX(), bounds.maxX()), std::clamp(c.y, bounds.minY(), bounds.maxY())};
  state.loupe = *l;
  state.loupeCanvasCenter = c;
  state.loupeRadiusPx = m * l->radius;
}

void FrameComposer::applyCursor(FrameState& state, double at, double dt) const {
  const double source = data_->sourceTime(at);
  placePointer(state, at, dt, source);
  applyClick(state, source);
  coverPointer(state);
}

void FrameComposer::placePointer(FrameState& state, double at, double dt, double source,
                                 const std::optional<UnitPoint2>* pointer) const {
  const Data& d = *data_;
  const CursorSettings& cursor = d.project.cursor;
  if (!cursor.isVisible || d.project.metadata.cursorSamples.empty()) return;
  const auto p = pointer != nullptr ? *pointer : cursorSourcePosition(at);
  if (!p) return;
  const PointF c = canvasPoint(*p, state);
  const LensPoint shown = viaLoupe(c, state);
  state.cursorPosition = *p;
  state.cursorCanvasPoint = shown.point;
  const double z = growth(state.camera.scale) * std::min(d.width, d.height) * kPointerSize * cursor.size;
  state.cursorSizePx = shown.scale * z;
  if (cursor.motionBlur > 0.001 && dt > 0) {
    if (const auto q = cursorSourcePosition(std::max(at - dt, 0.0))) {
      const PointF c0 = canvasPoint(*q, state);
      double vx = shown.scale * cursor.motionBlur * (c.x - c0.x);
      double vy = shown.scale * cursor.motionBlur * (c.y - c0.y);
      const double length = std::sqrt(vx * vx + vy * vy);
      if (length > kLeastBlur) {
        if (length > kLongestBlur * z) {
          vx *= kLongestBlur * z / length;
          vy *= kLongestBlur * z / length;
        }
        state.cursorBlur = {vx, vy};
      }
    }
  }
  state.cursorOpacity = visibility(shown.point, state.contentRect) * cursorOpacity(source);
}

void FrameComposer::applyClick(FrameState& state, double source) const {
  const Data& d = *data_;
  const CursorSettings& cursor = d.project.cursor;
  if (cursor.clickEffect == ClickEffect::none) return;
  const double T = std::max(cursor.clickDuration, kShortestClick);
  // The clicks still showing are the latest ones at or before `source`; of those, the latest in the
  // recording's list covers the others.
  const auto after = std::upper_bound(d.clicks.begin(), d.clicks.end(), source,
                                      [](double t, const Data::Click& c) { return t < c.t; });
  const Data::Click* shown = nullptr;
  for (auto it = after; it != d.clicks.begin();) {
    --it;
    if (!(source < it->t + T)) break;
    if (shown == nullptr || it->index > shown->index) shown = &*it;
  }
  if (shown == nullptr) return;
  const double progress = (source - shown->t) / T;
  state.activeClick = ActiveClick{shown->position, progress, cursor.clickEffect};
  const LensPoint lens = viaLoupe(canvasPoint(shown->position, state), state);
  state.clickCanvasPoint = lens.point;
  state.clickRadiusPx =
      apply(Easing::easeOut, progress) * growth(state.camera.scale) * std::min(d.width, d.height) * kClickRadius * lens.scale;
  state.clickOpacity =
      visibility(lens.point, state.contentRect) * (1 - apply(Easing::easeIn, progress)) * cursor.clickColor.a;
}

void FrameComposer::coverPointer(FrameState& state) const {
  // The pointer and clicks do not show over a camera pane; a bubble leaves them be.
  if (!state.cameraBubbleRect || data_->project.camera.cutout) return;
  const double w = (1 - state.cameraChrome) * state.cameraOpacity;
  if (!(w > 0)) return;
  if (state.cursorCanvasPoint && inside(*state.cameraBubbleRect, *state.cursorCanvasPoint)) state.cursorOpacity *= 1 - w;
  if (state.clickCanvasPoint && inside(*state.cameraBubbleRect, *state.clickCanvasPoint)) state.clickOpacity *= 1 - w;
}

}  // namespace vx
