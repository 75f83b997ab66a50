#include "appmodel/CameraDirection.h"

#include <fmt/format.h>

namespace vx {

std::string CameraDirection::summary() const {
  std::string line = report.summary();
  if (!usedOnDeviceAI) return line;
  if (report.refinedByAI < 1) return line + " · checked by on-device AI";
  return fmt::format("{} · on-device AI refined {}", line, report.refinedByAI);
}

}  // namespace vx
