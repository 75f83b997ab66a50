#include "core/Director/CameraDirector/CameraLane.h"

#include "core/Project/DemoProject.h"

#include <algorithm>
#include <cmath>

namespace vx::CameraLane {

namespace {

void sortByTime(std::vector<LayoutCue>& cues) {
  std::stable_sort(cues.begin(), cues.end(),
                   [](const LayoutCue& a, const LayoutCue& b) { return a.time < b.time; });
}

LayoutCue* first(std::vector<LayoutCue>& cues, const UUID& id) {
  const auto it = std::find_if(cues.begin(), cues.end(), [&](const LayoutCue& c) { return c.id == id; });
  return it == cues.end() ? nullptr : &*it;
}

void makeHandMade(LayoutCue& cue) {
  cue.isAutomatic = false;
  cue.reason.reset();
}

}  // namespace

std::vector<CameraShot> cameraShots(const DemoProject& project) {
  const double d = project.timeline.duration();
  std::vector<LayoutCue> cues = project.layoutCues;
  sortByTime(cues);

  std::vector<CameraShot> shots;
  shots.reserve(cues.size() + 1);
  const double first = cues.empty() ? d : cues.front().time;
  if (first > kShortestShot)
    shots.push_back({std::nullopt, 0, std::min(d, first), project.baseScene(), false, {}});
  for (std::size_t i = 0; i < cues.size(); ++i) {
    const LayoutCue& cue = cues[i];
    const double next = i + 1 < cues.size() ? cues[i + 1].time : d;
    if (next - cue.time > kShortestShot)
      shots.push_back({cue.id, cue.time, next, cue.scene, cue.isAutomatic, cue.reason});
  }
  return shots;
}

void setShotScene(DemoProject& project, const CameraShot& shot, SceneLayout scene) {
  if (!shot.cueID) {
    project.setBaseScene(scene);
    return;
  }
  LayoutCue* cue = first(project.layoutCues, *shot.cueID);
  if (!cue) return;
  cue->scene = scene;
  makeHandMade(*cue);
}

double clampedCueTime(const DemoProject& project, const UUID& id, double proposed) {
  std::optional<double> below;
  std::optional<double> above;
  for (const LayoutCue& cue : project.layoutCues) {
    if (cue.id == id) continue;
    if (cue.time < proposed && (!below || cue.time > *below)) below = cue.time;
    if (cue.time >= proposed && (!above || cue.time < *above)) above = cue.time;
  }
  const double lower = below ? *below + kLeastCutGap : 0;
  const double upper = above ? *above : project.timeline.duration();
  return std::min(std::max(lower, upper - kLeastCutGap), std::max(proposed, lower));
}

void moveCue(DemoProject& project, const UUID& id, double to) {
  LayoutCue* cue = first(project.layoutCues, id);
  if (!cue) return;
  cue->time = clampedCueTime(project, id, to);
  makeHandMade(*cue);
  sortByTime(project.layoutCues);
}

std::optional<UUID> splitShot(DemoProject& project, double at) {
  const double d = project.timeline.duration();
  if (!(at > kLeastCutGap) || !(at < d - kLeastCutGap)) return std::nullopt;
  const bool nearCut = std::any_of(project.layoutCues.begin(), project.layoutCues.end(),
                                   [&](const LayoutCue& c) { return std::fabs(c.time - at) < kLeastCutGap; });
  if (nearCut) return std::nullopt;
  const std::vector<CameraShot> shots = cameraShots(project);
  const auto shot = std::find_if(shots.begin(), shots.end(),
                                 [&](const CameraShot& s) { return s.start <= at && at < s.end; });
  if (shot == shots.end()) return std::nullopt;
  const LayoutCue cue(UUID::random(), at, shot->scene, false);
  project.layoutCues.push_back(cue);
  sortByTime(project.layoutCues);
  return cue.id;
}

void removeCue(DemoProject& project, const UUID& id) {
  std::erase_if(project.layoutCues, [&](const LayoutCue& c) { return c.id == id; });
}

}  // namespace vx::CameraLane
