#include "core/Project/CameraMoveMath.h"

#include <algorithm>
#include <cmath>

#include "core/Project/CameraSetup.h"
#include "core/Project/TimedSwitches.h"

namespace vx::CameraMoveMath {

namespace {

// Moves closer than these to the time of an edit are the move being edited.
constexpr double kReplaceWithin = 0.05;
constexpr double kReuseWithin = 0.08;
// The least gap between a retimed move and its neighbours.
constexpr double kLeastGap = CameraMove::transition;

double insideTimeline(double t, double duration) {
  const double end = duration > 0 ? duration : 0;
  return t > 0 ? (t < end ? t : end) : 0;
}

void sortByTime(std::vector<CameraMove>& moves) {
  std::stable_sort(moves.begin(), moves.end(),
                   [](const CameraMove& a, const CameraMove& b) { return a.time < b.time; });
}

CameraMove* first(std::vector<CameraMove>& moves, const UUID& id) {
  const auto it = std::find_if(moves.begin(), moves.end(), [&](const CameraMove& m) { return m.id == id; });
  return it == moves.end() ? nullptr : &*it;
}

}  // namespace

CameraPoseBlend poseBlend(std::span<const CameraMove> moves, const CameraPose& base, double t) {
  const auto inForce = TimedSwitches::at(moves, t, [](const CameraMove& move) { return move.time; });
  if (!inForce.current) return CameraPoseBlend::steady(base);
  const CameraMove& current = moves[*inForce.current];
  const auto progress = TimedSwitches::blendProgress(current.time, t, CameraMove::transition);
  if (!progress) return CameraPoseBlend::steady(current.pose());
  const CameraPose from = inForce.previous ? moves[*inForce.previous].pose() : base;
  return CameraPoseBlend(from, current.pose(), *progress);
}

double clampedMoveTime(std::span<const CameraMove> moves, const UUID& id, double proposed,
                       double timelineDuration) {
  std::optional<double> below;
  std::optional<double> above;
  for (const CameraMove& move : moves) {
    if (move.id == id) continue;
    if (move.time < proposed && (!below || move.time > *below)) below = move.time;
    if (move.time >= proposed && (!above || move.time < *above)) above = move.time;
  }
  const double lo = below ? *below + kLeastGap : 0;
  const double hi = above ? *above : timelineDuration;
  return std::min(std::max(lo, hi - kLeastGap), std::max(lo, proposed));
}

UUID add(std::vector<CameraMove>& moves, double t, double timelineDuration, const CameraPose& base) {
  const double at = insideTimeline(t, timelineDuration);
  std::erase_if(moves, [&](const CameraMove& m) { return std::fabs(m.time - at) < kReplaceWithin; });
  const CameraPose pose = poseBlend(moves, base, at).to;
  const CameraMove move(UUID::random(), at, pose.placement, pose.position, false);
  moves.push_back(move);
  sortByTime(moves);
  return move.id;
}

void upsert(std::vector<CameraMove>& moves, double t, UnitPoint2 position, double timelineDuration) {
  const UnitPoint2 place = position.clamped();
  const double at = insideTimeline(t, timelineDuration);
  const CameraPlacement nearest = CameraSetup::nearestPlacement(place.x, place.y);
  const auto it = std::find_if(moves.begin(), moves.end(),
                               [&](const CameraMove& m) { return std::fabs(m.time - at) < kReuseWithin; });
  if (it != moves.end()) {
    it->position = place;
    it->placement = nearest;
    it->isAutomatic = false;
    return;
  }
  moves.emplace_back(UUID::random(), at, nearest, place, false);
  sortByTime(moves);
}

void retime(std::vector<CameraMove>& moves, const UUID& id, double t, double timelineDuration) {
  CameraMove* move = first(moves, id);
  if (!move) return;
  move->time = clampedMoveTime(moves, id, t, timelineDuration);
  move->isAutomatic = false;
  sortByTime(moves);
}

void setPlacement(std::vector<CameraMove>& moves, const UUID& id, CameraPlacement placement) {
  CameraMove* move = first(moves, id);
  if (!move) return;
  move->placement = placement;
  move->position.reset();
  move->isAutomatic = false;
}

void remove(std::vector<CameraMove>& moves, const UUID& id) {
  std::erase_if(moves, [&](const CameraMove& m) { return m.id == id; });
}

}  // namespace vx::CameraMoveMath
