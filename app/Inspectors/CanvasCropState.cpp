#include "app/Inspectors/CanvasCropState.h"

#include <fmt/printf.h>

#include "appmodel/OpenDocument.h"
#include "core/Project/DemoProject.h"

namespace vx::CanvasCropState {

View make(const std::optional<DemoProject>& project) {
  if (project && project->sourceCrop) {
    return {fmt::sprintf("Keeping %.0f%% \u00d7 %.0f%%", project->sourceCrop->width * 100,
                         project->sourceCrop->height * 100),
            true};
  }
  return {"Whole recording", false};
}

void reset(OpenDocument& document) {
  document.edit("Reset Crop", [](DemoProject& p) { p.sourceCrop.reset(); });
}

}  // namespace vx::CanvasCropState
