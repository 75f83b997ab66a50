#pragma once
// The canvas inspector's "Screen" panel: the readouts of its sliders, the frame menu, the rows that
// belong to the chosen frame (inset and its colour without a frame, the finish and its colour well
// for a device), and the finish, tint and inset-colour bindings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Inspectors/CustomBinding.h"
#include "app/Model/InspectorRows.h"
#include "app/Model/LabeledOption.h"
#include "core/Project/ScreenStyle.h"

namespace vx {

class OpenDocument;
struct DemoProject;

namespace CanvasScreenState {

// The menu value of a tint that is no named finish.
inline constexpr int kCustomFinish = -1;
// The tint "Custom" starts from when no tint is set.
inline constexpr RGBAColor kCustomGrey{0.55, 0.56, 0.58, 1};
// What the tint well shows while no tint is set (it is hidden then).
inline constexpr RGBAColor kNoTintGrey{0.5, 0.5, 0.5, 1};
inline constexpr double kInsetShown = 0.0005;

// The sliders' ends: margin, corner radius, shadow size and inset as shares of the canvas.
inline constexpr double kMostPadding = 0.2;
inline constexpr double kRoundestCorners = 0.08;
inline constexpr double kLargestShadow = 0.1;
inline constexpr double kWidestInset = 0.06;

// The label of the row the panel reaches again.
inline constexpr std::string_view kInset = "Inset";

struct View {
  ScreenStyle screen;
  bool showsInset = false;        // no frame
  bool showsInsetColour = false;  // no frame and an inset above 0.0005
  bool showsFinish = false;       // a device frame
  bool showsTintWell = false;     // a device frame with a tint
  int finish = 0;
  bool operator==(const View&) const = default;
};

View make(const std::optional<DemoProject>& project);

std::string percentText(double fraction);      // "%.0f%%"
std::string finePercentText(double fraction);  // "%.1f%%"
std::string insetText(double inset);           // "Off" below 0.0005, else "1.0%"

std::vector<LabeledOption<DeviceFrame>> frameOptions();
std::vector<LabeledOption<int>> finishOptions();  // the finishes by index, then -1 "Custom"
// 0 without a tint, the first finish with exactly that colour, else -1.
int finishIndex(const std::optional<RGBAColor>& tint);

CustomBinding<int> finish(OpenDocument& document);
CustomBinding<RGBAColor> frameTint(OpenDocument& document);
CustomBinding<RGBAColor> insetColour(OpenDocument& document);

// The panel's rows: margin, corners, shadow and the frame menu; then the inset, shown without a frame
// (the finish with its colour well is the panel's own row).
std::vector<InspectorRows::Row> styleRows(OpenDocument& document);
std::vector<InspectorRows::Row> insetRows(OpenDocument& document);

}  // namespace CanvasScreenState

}  // namespace vx
