#include "app/Inspectors/CameraBubbleState.h"

#include <fmt/printf.h>
#include <cmath>

#include "core/Project/DemoProject.h"

namespace vx::CameraBubbleState {

View make(const std::optional<DemoProject>& project) {
  View v;
  if (project) {
    v.camera = project->camera;
    v.timing = project->cameraOffset;
  }
  v.shapeEnabled = !v.camera.cutout;
  v.showsCustomSpot = v.camera.position.has_value();
  const bool moves = project && project->hasCameraMoves();
  v.smartFramingEnabled = !moves;
  v.smartFramingSubtitle = moves ? "Off while you position the camera along the timeline"
                                 : "Slide out of the way of the cursor, zooms and the loupe";
  return v;
}

std::string sizeText(double v) { return fmt::sprintf("%.0f%%", v * 100); }
std::string paddingText(double v) { return fmt::sprintf("%.1f%%", v * 100); }
std::string borderText(double v) { return fmt::sprintf("%.2f%%", v * 100); }
std::string shadowText(double v) { return fmt::sprintf("%.0f%%", v * 100); }
std::string timingText(double secs) {
  if (std::abs(secs) < 0.005) return "In sync";
  return fmt::sprintf("%+.2fs", secs);
}

double roundedTiming(double v) { return std::round(v * 100) / 100; }

std::vector<LabeledOption<CameraShape>> shapeOptions() { return enumOptions<CameraShape>(); }

}  // namespace vx::CameraBubbleState
