#pragma once
// What the last camera direction did: the director's report, whether the on-device model took
// part, and what the job had to do without.

#include <string>
#include <vector>

#include "core/Director/CameraDirector/CameraDirectorReport.h"

namespace vx {

struct CameraDirection {
  CameraDirectorReport report;
  bool usedOnDeviceAI = false;
  std::vector<std::string> notes;

  // The report's line, followed by what the on-device model did when it took part.
  std::string summary() const;

  bool operator==(const CameraDirection&) const = default;
};

}  // namespace vx
