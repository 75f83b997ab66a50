#pragma once
// The canvas inspector's "Layout" panel: a single picture or a split of camera and screen panes,
// where the camera pane sits and how large it is. Every write rebuilds the whole layout from the
// control's value and the other control's current one.

#include <optional>
#include <string>
#include <vector>

#include "app/Inspectors/CustomBinding.h"
#include "app/Model/InspectorRows.h"
#include "app/Model/LabeledOption.h"
#include "core/Project/CanvasLayout.h"

namespace vx {

class OpenDocument;
struct DemoProject;

namespace CanvasSplitState {

inline constexpr const char* kNoCameraBanner =
    "This recording has no camera, so the split falls back to a single pane.";
inline constexpr const char* kHint =
    "The screen pane crops to fit and follows your cursor, so what you're doing stays in frame.";

struct View {
  bool isSplit = false;
  SplitArrangement arrangement = SplitArrangement::cameraTop;
  // The stored fraction held to 0.15…0.6.
  double cameraSize = CanvasLayout::kMinimumCameraFraction;
  bool showsNoCameraBanner = false;
  bool operator==(const View&) const = default;
};

View make(const std::optional<DemoProject>& project);
std::vector<LabeledOption<bool>> modeOptions();  // "Single", "Split"
std::vector<LabeledOption<SplitArrangement>> arrangementOptions();
std::string sizeText(double fraction);  // "32%"

// Written on every choice: "Split" always starts again from the camera on top at 32 percent.
void chooseSplit(OpenDocument& document, bool split);
void chooseArrangement(OpenDocument& document, SplitArrangement arrangement);
CustomBinding<double> cameraSize(OpenDocument& document);

// The split's rows under its banner: where the camera sits and its size.
std::vector<InspectorRows::Row> splitRows(OpenDocument& document);

}  // namespace CanvasSplitState

}  // namespace vx
