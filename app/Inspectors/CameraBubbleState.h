#pragma once
// What the camera inspector's "Camera" panel shows: its readouts, which rows are on and enabled,
// and the timing value as stored (rounded to hundredths).

#include <optional>
#include <string>
#include <vector>

#include "app/Model/LabeledOption.h"
#include "core/Project/CameraSettings.h"

namespace vx {

struct DemoProject;

namespace CameraBubbleState {

struct View {
  CameraSettings camera;
  double timing = 0;
  bool shapeEnabled = true;  // off under the cutout
  bool showsCustomSpot = false;
  bool smartFramingEnabled = true;
  std::string smartFramingSubtitle;
  bool operator==(const View&) const = default;
};

View make(const std::optional<DemoProject>& project);

std::string sizeText(double v);       // "22%"
std::string paddingText(double v);    // "3.5%"
std::string borderText(double v);     // "0.40%"
std::string shadowText(double v);     // "50%"
std::string timingText(double secs);  // "In sync", "+0.50s", "-1.25s"

// The offset a timing slider value stores: hundredths, halves away from zero.
double roundedTiming(double v);
// Timing steps this small are not stored.
inline constexpr double kTimingTolerance = 0.004;

inline constexpr const char* kTimingHelp =
    "Delays the camera picture against the voice. Positive: the camera started late.";
inline constexpr const char* kCustomSpotText = "Dragged to a custom spot";

std::vector<LabeledOption<CameraShape>> shapeOptions();

}  // namespace CameraBubbleState

}  // namespace vx
