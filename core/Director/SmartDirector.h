#pragma once
// Auto Polish: the director that edits a raw recording's project in one run, and the smart zoom
// builder that turns its clicks into automatic zooms.

#include "core/Director/DirectorSettings.h"
#include "core/Project/DemoMode.h"

namespace vx {

struct SmartDirector {
  DirectorSettings settings;
  // Picks the zoom tuning and the screen style; the passes never read the project's own mode.
  DemoMode mode = DemoMode::desktopApp;

  bool operator==(const SmartDirector&) const = default;
};

}  // namespace vx
