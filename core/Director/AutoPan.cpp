#include "core/Director/AutoPan.h"

#include <algorithm>

#include "core/Director/CursorSmoother.h"
#include "core/Project/FractionClamp.h"

namespace vx {

namespace {

// A view narrower than this fraction of the frame still keeps a half-extent of this much.
constexpr double kNarrowestVisible = 0.01;
constexpr double kNarrowestHalf = 0.005;
// A half-extent from here on counts as the whole frame, so the centre stays in the middle.
constexpr double kWholeFrameHalf = 0.4999;

// One axis of the view: its half-extent, dead zone and the range its centre may take.
struct Axis {
  double half;
  double dead;

  Axis(double visible, double deadZone)
      : half(visible <= kNarrowestVisible ? kNarrowestHalf : std::min(visible, 1.0) * 0.5),
        dead(half * deadZone) {}

  bool pans() const { return half < 0.5; }
  double clamp(double v) const { return std::min(std::max(v, half), 1 - half); }
  double start(double cursor) const { return pans() ? clamp(cursor) : 0.5; }

  // Drags the centre `m` along when the pointer pushes past the dead zone.
  double follow(double m, double cursor) const {
    if (!(half < kWholeFrameHalf)) return 0.5;
    if (cursor > m + dead) {
      m = cursor - dead;
    } else if (cursor < m - dead) {
      m = cursor + dead;
    }
    return pans() ? clamp(m) : 0.5;
  }
  double settle(double v) const { return pans() ? clamp(v) : 0.5; }
};

}  // namespace

AutoPan::AutoPan(double deadZone, double smoothing)
    : deadZone(!(deadZone > 0) ? 0 : std::min(deadZone, largestDeadZone)), smoothing(smoothing) {}

std::vector<CursorSample> AutoPan::path(std::span<const CursorSample> cursor, UnitPoint2 visible) const {
  std::vector<CursorSample> centres;
  if (cursor.empty()) return centres;
  const Axis ax(visible.x, deadZone);
  const Axis ay(visible.y, deadZone);
  centres.reserve(cursor.size());
  double mx = ax.start(cursor.front().position.x);
  double my = ay.start(cursor.front().position.y);
  for (const CursorSample& sample : cursor) {
    mx = ax.follow(mx, sample.position.x);
    my = ay.follow(my, sample.position.y);
    centres.push_back({sample.t, {mx, my}, CursorKind::arrow});
  }
  std::vector<CursorSample> smoothed = CursorSmoother(clampFraction(smoothing), 0).smooth(centres, {});
  for (CursorSample& sample : smoothed) {
    sample.position = {ax.settle(sample.position.x), ay.settle(sample.position.y)};
    sample.kind = CursorKind::arrow;
  }
  return smoothed;
}

UnitPoint2 AutoPan::centre(std::span<const CursorSample> path, double time) {
  return CursorSmoother::position(path, time).value_or(UnitPoint2::center());
}

}  // namespace vx
