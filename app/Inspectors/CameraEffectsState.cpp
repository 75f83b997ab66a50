#include "app/Inspectors/CameraEffectsState.h"

#include <fmt/printf.h>
#include <algorithm>

#include "core/Project/DemoProject.h"

namespace vx {

namespace CameraEffectsState {

View make(const std::optional<DemoProject>& project, const std::optional<double>& faceAnalysis) {
  View v;
  if (project) v.camera = project->camera;
  v.showsFaceZoom = project && v.camera.tracksFace;
  v.showsAnalysis = faceAnalysis.has_value();
  v.analysis = faceAnalysis;
  v.hideWhenSilentEnabled = project && !project->metadata.micLevels.empty();
  v.hideWhenSilentSubtitle = v.hideWhenSilentEnabled ? "The camera steps aside when you stop talking"
                                                     : "Needs a microphone recording";
  v.showsStrength = v.camera.look != CameraLook::natural;
  v.lookLabel = std::string(displayName(v.camera.look));
  return v;
}

std::vector<LookItem> lookMenu(const std::optional<DemoProject>& project) {
  std::vector<LookItem> items;
  for (CameraLook look : cameraLookPresets)
    items.push_back({LookItem::Kind::preset, look, std::string(displayName(look))});
  if (project && project->camera.lutAsset)
    items.push_back({LookItem::Kind::yourLUT, CameraLook::lut, "Your LUT"});
  items.push_back({LookItem::Kind::load, CameraLook::lut, "Load a .cube LUT…"});
  return items;
}

std::string faceZoomText(double v) { return fmt::sprintf("%.1f×", v); }
std::string percentText(double v) { return fmt::sprintf("%.0f%%", v * 100); }
std::string sharpenText(double v) { return v < 0.01 ? "Off" : percentText(v); }

}  // namespace CameraEffectsState

namespace CameraCrop {

Control control(const NormalizedRect& crop) {
  return {1 / std::max(0.01, crop.width), crop.x + crop.width * 0.5, crop.y + crop.height * 0.5};
}

NormalizedRect crop(const Control& c) {
  const double w = 1 / std::max(1.0, c.zoom);
  return {std::min(1 - w, std::max(0.0, c.x - w * 0.5)), std::min(1 - w, std::max(0.0, c.y - w * 0.5)), w, w};
}

}  // namespace CameraCrop

}  // namespace vx
