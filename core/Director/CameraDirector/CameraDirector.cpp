#include "core/Director/CameraDirector/CameraDirector.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/Director/CameraDirector/BeatSegmenter.h"
#include "core/Director/CameraDirector/IntentClassifier.h"
#include "core/Director/CameraDirector/ShotPlanner.h"
#include "core/Project/DemoProject.h"

namespace vx {

namespace {

// A cue counts as before a shot when it lies at least this much earlier.
constexpr double kBefore = 0.000000001;

// The hand-made cues, ordered for the two questions asked of them for every shot.
class HandMadeCues {
 public:
  explicit HandMadeCues(std::vector<LayoutCue> cues) : cues_(std::move(cues)) {
    std::stable_sort(cues_.begin(), cues_.end(),
                     [](const LayoutCue& a, const LayoutCue& b) { return a.time < b.time; });
  }

  bool anyWithin(double t, double distance) const {
    const auto it = after(t);
    if (it != cues_.end() && std::fabs(it->time - t) < distance) return true;
    return it != cues_.begin() && std::fabs(std::prev(it)->time - t) < distance;
  }

  // The latest cue before `t`, the first in list order among those at its time.
  const LayoutCue* latestBefore(double t) const {
    const auto it = after(t);
    if (it == cues_.begin()) return nullptr;
    const double latest = std::prev(it)->time;
    return &*after(latest);
  }

 private:
  // The first cue at or after `t`.
  std::vector<LayoutCue>::const_iterator after(double t) const {
    return std::lower_bound(cues_.begin(), cues_.end(), t,
                            [](const LayoutCue& c, double x) { return c.time < x; });
  }
  std::vector<LayoutCue> cues_;
};

}  // namespace

void clearDirectorShots(DemoProject& project) {
  std::erase_if(project.layoutCues, [](const LayoutCue& cue) { return cue.isAutomatic; });
}

std::vector<ClassifiedBeat> CameraDirector::classify(const DemoProject& project,
                                                     std::span<const BeatLabel> labels) const {
  const std::vector<Beat> beats = BeatSegmenter::beats(project);
  return IntentClassifier::classify(beats, project.timeline.duration(), labels);
}

std::vector<PlannedShot> CameraDirector::plan(const DemoProject& project,
                                              std::span<const BeatLabel> labels) const {
  return ShotPlanner::plan(classify(project, labels), style);
}

CameraDirectorReport CameraDirector::direct(DemoProject& project, std::span<const BeatLabel> labels) const {
  clearDirectorShots(project);
  if (!project.cameraAsset) return {};

  const std::vector<ClassifiedBeat> classified = classify(project, labels);
  const std::vector<PlannedShot> shots = ShotPlanner::plan(classified, style);

  CameraDirectorReport report;
  report.shots = static_cast<int>(shots.size());
  report.keptHandMade = static_cast<int>(project.layoutCues.size());
  for (const ClassifiedBeat& c : classified) {
    report.refinedByAI += c.fromModel ? 1 : 0;
    report.hasSpeech = report.hasSpeech || c.beat.isSpeaking();
  }
  for (const PlannedShot& shot : shots) report.sceneCounts[shot.scene] += 1;

  const HandMadeCues handMade(project.layoutCues);
  const SceneLayout base = project.baseScene();
  std::vector<LayoutCue> written;
  for (const PlannedShot& shot : shots) {
    if (handMade.anyWithin(shot.start, handMadeClearance)) continue;
    // The scene in force just before the shot: the latest earlier cue, a hand-made one winning
    // over a written one at the same time since it comes first in the list.
    const double before = shot.start - kBefore;
    const LayoutCue* cue = handMade.latestBefore(before);
    const auto lastWritten =
        std::find_if(written.rbegin(), written.rend(), [&](const LayoutCue& c) { return c.time < before; });
    if (lastWritten != written.rend() && (!cue || lastWritten->time > cue->time)) cue = &*lastWritten;
    if ((cue ? cue->scene : base) == shot.scene) continue;
    written.emplace_back(UUID::random(), shot.start, shot.scene, true, shot.reason);
    report.cuesWritten += 1;
  }

  std::vector<LayoutCue>& cues = project.layoutCues;
  cues.insert(cues.end(), written.begin(), written.end());
  std::stable_sort(cues.begin(), cues.end(),
                   [](const LayoutCue& a, const LayoutCue& b) { return a.time < b.time; });
  return report;
}

}  // namespace vx
