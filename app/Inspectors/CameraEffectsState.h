#pragma once
// What the "Camera effects" panel shows (its switches' subtitles and enabled states, the look
// menu, the readouts) and the camera crop as the three sliders see it.

#include <optional>
#include <string>
#include <vector>

#include "core/Project/CameraLook.h"
#include "core/Project/CameraSettings.h"
#include "core/Util/NormalizedRect.h"

namespace vx {

struct DemoProject;

namespace CameraEffectsState {

struct View {
  CameraSettings camera;
  bool showsFaceZoom = false;
  bool showsAnalysis = false;
  std::optional<double> analysis;
  bool hideWhenSilentEnabled = false;
  std::string hideWhenSilentSubtitle;
  bool showsStrength = false;
  std::string lookLabel;
  bool operator==(const View&) const = default;
};

View make(const std::optional<DemoProject>& project, const std::optional<double>& faceAnalysis);

// The look menu, top to bottom; a divider goes before "Your LUT" (or the load item).
struct LookItem {
  enum class Kind { preset, yourLUT, load } kind = Kind::preset;
  CameraLook look = CameraLook::natural;
  std::string label;
  bool operator==(const LookItem&) const = default;
};
std::vector<LookItem> lookMenu(const std::optional<DemoProject>& project);

std::string faceZoomText(double v);  // "1.4×"
std::string percentText(double v);   // "25%"
std::string sharpenText(double v);   // "Off" below 0.01

inline constexpr const char* kCutoutSubtitle = "Remove the background behind you — done on this computer";
inline constexpr const char* kFaceTrackingSubtitle = "Keep your face centred as you move";
inline constexpr const char* kAnalysisText = "Finding your face…";

}  // namespace CameraEffectsState

// The camera crop between the stored window and the three sliders: a zoom and the window's centre.
// Whatever the sliders ask, the stored window is square in the picture's proportions and inside it.
namespace CameraCrop {

struct Control {
  double zoom = 1;
  double x = 0.5;
  double y = 0.5;
  bool operator==(const Control&) const = default;
};

Control control(const NormalizedRect& crop);
NormalizedRect crop(const Control& control);

// Changes below this are not worth an edit.
inline constexpr double kTolerance = 1e-6;

}  // namespace CameraCrop

}  // namespace vx
