#pragma once
// An export's progress as the agent reads it: the fraction of frames written and "Exporting N%",
// the percentage cut, not rounded.

#include <string>

#include "render/Export/ExportProgress.h"

namespace vx::AgentExportProgress {

struct Report {
  double fraction = 0;
  std::string message;
  bool operator==(const Report&) const = default;
};

Report of(const ExportProgress& progress);

}  // namespace vx::AgentExportProgress
