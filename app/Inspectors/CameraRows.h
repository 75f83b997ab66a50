#pragma once
// The camera inspector's rows as data: the "Camera" panel's menus, sliders (with their ranges)
// and switches, and those of "Camera effects". The inspector builds them with RowBuilder and puts
// its own pieces (the custom-spot note, the face analysis, the look menu) between them.

#include <string_view>
#include <vector>

#include "app/Model/InspectorRows.h"

namespace vx {

class AppModel;

namespace CameraRows {

// The bubble's ranges: its size as a share of the canvas, the padding and border widths, and the
// camera's offset against the voice in seconds either way.
inline constexpr double kSmallestSize = 0.08;
inline constexpr double kLargestSize = 0.45;
inline constexpr double kMostPadding = 0.12;
inline constexpr double kWidestBorder = 0.02;
inline constexpr double kTimingLimit = 2;

// Labels of the rows the inspector reaches again.
inline constexpr std::string_view kShape = "Shape";
inline constexpr std::string_view kTiming = "Timing";
inline constexpr std::string_view kSmartFraming = "Smart framing";
inline constexpr std::string_view kFaceTracking = "Face tracking";
inline constexpr std::string_view kFaceZoom = "Face zoom";
inline constexpr std::string_view kHideWhenSilent = "Hide during silence";
inline constexpr std::string_view kStrength = "Strength";

// "Camera": Shape and Placement; after the custom-spot note, the frame's sliders and Mirror;
// then Timing and Smart framing.
InspectorRows::Row shape(AppModel& model);
InspectorRows::Row placement(AppModel& model);
std::vector<InspectorRows::Row> frame(AppModel& model);
std::vector<InspectorRows::Row> timing(AppModel& model);

// "Camera effects": cutout and face tracking; after the analysis, face zoom and hiding during
// silence; after the look menu, its strength and sharpening; under "Crop", zoom and position.
std::vector<InspectorRows::Row> tracking(AppModel& model);
std::vector<InspectorRows::Row> face(AppModel& model);
std::vector<InspectorRows::Row> look(AppModel& model);
std::vector<InspectorRows::Row> crop(AppModel& model);

}  // namespace CameraRows

}  // namespace vx
