#pragma once
// Small projects for the frame composer's tests: one clip over the whole recording, a 1920 × 1080
// source and canvas, and helpers for pointer paths and finite checks.

#include <cmath>
#include <string>
#include <vector>

#include "core/Project/DemoProject.h"
#include "render/Compose/FrameState.h"

namespace vx::ComposeFixtures {

inline DemoProject project(double duration) {
  DemoProject p;
  p.sourceSize = {1920, 1080};
  p.canvas = {1920, 1080};
  p.timeline = Timeline("screen.mov", duration);
  p.metadata.duration = duration;
  return p;
}

// A pointer sample every `step` seconds from 0 to `duration`, at `at(t)`.
template <class At>
std::vector<CursorSample> path(double duration, double step, At at) {
  std::vector<CursorSample> samples;
  for (int i = 0; i * step <= duration + 1e-9; ++i) samples.push_back({i * step, at(i * step), CursorKind::arrow});
  return samples;
}

inline ZoomEvent zoom(double start, double duration, double scale, UnitPoint2 centre) {
  ZoomEvent e;
  e.id = UUID::random();
  e.start = start;
  e.duration = duration;
  e.scale = scale;
  e.center = centre;
  return e;
}

inline bool finite(const RectF& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// Every number of a state is finite.
inline bool finite(const FrameState& s) {
  bool ok = finite(s.contentRect) && finite(s.clipRect) && std::isfinite(s.camera.scale) &&
            std::isfinite(s.camera.center.x) && std::isfinite(s.camera.center.y) &&
            std::isfinite(s.frameInsets.left) && std::isfinite(s.frameInsets.top) &&
            std::isfinite(s.frameInsets.right) && std::isfinite(s.frameInsets.bottom) &&
            std::isfinite(s.cameraCornerRadius) && std::isfinite(s.cameraOpacity) && std::isfinite(s.cameraChrome) &&
            std::isfinite(s.cursorSizePx) && std::isfinite(s.cursorOpacity) && std::isfinite(s.cursorBlur.dx) &&
            std::isfinite(s.cursorBlur.dy) && std::isfinite(s.clickRadiusPx) && std::isfinite(s.clickOpacity) &&
            std::isfinite(s.loupeRadiusPx);
  if (s.cameraBubbleRect) ok = ok && finite(*s.cameraBubbleRect);
  if (s.cursorCanvasPoint) ok = ok && std::isfinite(s.cursorCanvasPoint->x) && std::isfinite(s.cursorCanvasPoint->y);
  if (s.clickCanvasPoint) ok = ok && std::isfinite(s.clickCanvasPoint->x) && std::isfinite(s.clickCanvasPoint->y);
  if (s.loupeCanvasCenter) ok = ok && std::isfinite(s.loupeCanvasCenter->x) && std::isfinite(s.loupeCanvasCenter->y);
  return ok;
}

}  // namespace vx::ComposeFixtures
