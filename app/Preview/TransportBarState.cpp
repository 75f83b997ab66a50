#include "app/Preview/TransportBarState.h"

#include <cmath>
#include <fmt/format.h>

#include "core/Project/DemoProject.h"
#include "core/Project/PresentationTime.h"
#include "core/Util/Timecode.h"

namespace vx {

TransportBarState transportBarState(const DemoProject* project, double time, bool isPlaying) {
  TransportBarState state;
  state.playSymbol = isPlaying ? "pause.fill" : "play.fill";
  state.playHelp = isPlaying ? "Pause  Space" : "Play  Space";
  state.playAccessible = isPlaying ? "Pause" : "Play";
  state.timeText = Timecode::format(time, false, 60, true);
  const std::int64_t fps = project ? project->export_.fps : 60;
  const double frame = std::floor(static_cast<double>(fps) * time + 1e-6);
  const long long frameNumber = std::isfinite(frame) ? static_cast<long long>(frame) : 0;
  state.frameHelp = fmt::format("Frame {} at {} fps", frameNumber, fps);
  const double duration = project ? PresentationTime::presentationDuration(*project) : 0;
  state.durationText = "/ " + Timecode::format(duration, false, 60, false);
  if (project) {
    state.formatText = fmt::format("{} × {} · {} fps", project->export_.size.width, project->export_.size.height, fps);
  }
  state.goToEndTime = project ? duration : time;
  return state;
}

}  // namespace vx
