#include "app/Agent/AgentExportProgress.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace vx::AgentExportProgress {

Report of(const ExportProgress& progress) {
  const double fraction = progress.totalFrames < 1 ? 0 : std::clamp(progress.fraction(), 0.0, 1.0);
  // Whole frames over whole frames: 429 of 1000 is 42, never 42.9 rounded up.
  const std::int64_t percent =
      progress.totalFrames < 1
          ? 0
          : std::clamp<std::int64_t>(progress.framesWritten * 100 / progress.totalFrames, 0, 100);
  return {fraction, fmt::format("Exporting {}%", percent)};
}

}  // namespace vx::AgentExportProgress
