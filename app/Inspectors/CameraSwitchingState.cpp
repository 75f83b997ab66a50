#include "app/Inspectors/CameraSwitchingState.h"

#include <fmt/printf.h>

#include "app/Model/PlayheadTime.h"
#include "core/Project/DemoProject.h"
#include "core/Util/Timecode.h"

namespace vx::CameraSwitchingState {

std::string timeLabel(double seconds) { return Timecode::format(seconds, false, 60, false); }

Switching switching(const std::optional<DemoProject>& project, double playhead, bool opened) {
  Switching s;
  const double at = project ? PlayheadTime::timelineTime(*project, playhead) : 0;
  s.addLabel = "Change layout at " + timeLabel(at);
  if (!project) {
    s.showsPanel = opened;
    return s;
  }
  s.showsPanel = opened || !project->layoutCues.empty();
  for (const LayoutCue& cue : project->layoutCues) {
    s.rows.push_back({cue.id, timeLabel(cue.time), cue.scene, cue.isAutomatic,
                      cue.reason.value_or("Placed by the AI director"),
                      PlayheadTime::playhead(*project, cue.time + LayoutCue::transition)});
  }
  return s;
}

std::string transitionNote() {
  return fmt::sprintf("Each change animates over %.1f s.", LayoutCue::transition);
}

Moves moves(const std::optional<DemoProject>& project, double playhead, bool opened) {
  Moves m;
  const double at = project ? PlayheadTime::timelineTime(*project, playhead) : 0;
  m.addLabel = "Move camera at " + timeLabel(at);
  if (!project) {
    m.showsPanel = opened;
    return m;
  }
  m.showsPanel = opened || project->hasCameraMoves();
  for (const CameraMove& move : project->cameraMoves) {
    m.rows.push_back({move.id, timeLabel(move.time), move.placement, move.position.has_value(),
                      move.isAutomatic,
                      PlayheadTime::playhead(*project, move.time + CameraMove::transition)});
  }
  return m;
}

std::string movesHelp() {
  return fmt::sprintf("Opens at the Placement above. Each move glides over %.1f s — scrub to a move ",
                      CameraMove::transition) +
         "and drag the bubble on the canvas to place it.";
}

std::vector<LabeledOption<SceneLayout>> sceneOptions() { return enumOptions<SceneLayout>(); }

std::vector<LabeledOption<CameraPlacement>> placementOptions(bool dragged) {
  auto options = enumOptions<CameraPlacement>();
  if (dragged)
    for (auto& o : options) o.label += " ·";
  return options;
}

}  // namespace vx::CameraSwitchingState
