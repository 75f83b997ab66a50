#pragma once
// What the cursor inspector shows and commits: the readouts of its sliders, its menus, the count of
// recorded clicks, and the four controls whose change does more than store a field.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Inspectors/CustomBinding.h"
#include "app/Model/InspectorRows.h"
#include "app/Model/LabeledOption.h"
#include "core/Project/CursorSettings.h"

namespace vx {

class AppModel;
struct DemoProject;

namespace CursorInspectorState {

// The labels of the rows the inspector reaches again.
inline constexpr std::string_view kSmoothing = "Smoothing";
inline constexpr std::string_view kClickSounds = "Click sounds";
inline constexpr std::string_view kVolume = "Volume";

// Steps of "Smoothing" and "Volume" this small or smaller are not worth an edit (nor a re-smoothing
// of the whole path, nor an audio rebuild).
inline constexpr double kTolerance = 0.0001;

struct View {
  CursorSettings cursor;
  std::size_t clicks = 0;
  // The "Volume" slider shows only while click sounds are on.
  bool showsVolume = false;
  bool operator==(const View&) const = default;
};

View make(const std::optional<DemoProject>& project);

std::string sizeText(double size);          // "140%"
std::string percentText(double fraction);   // "70%"
std::string idleText(double seconds);       // "Never" below 0.05 s, else "2.5s"
std::string motionBlurText(double amount);  // "Off" below 0.01, else "50%"
std::string durationText(double seconds);   // "0.55s"
std::string clicksText(std::size_t count);  // "12 clicks captured"

std::vector<LabeledOption<CursorStyle>> styleOptions();
std::vector<LabeledOption<ClickEffect>> effectOptions();

}  // namespace CursorInspectorState

namespace CursorEdits {

// Stores the smoothing with the cursor path re-smoothed for it, in one edit made once the model's
// worker has smoothed the path.
CustomBinding<double> smoothing(AppModel& model);
// Stores the picked click colour; an equal colour gives an equal project and so no step.
CustomBinding<RGBAColor> clickColor(AppModel& model);
// Switches the click sounds.
CustomBinding<bool> clickSound(AppModel& model);
CustomBinding<double> clickVolume(AppModel& model);

// The rows of the "Cursor" panel; of the "Clicks" panel before its colour well, and after it.
std::vector<InspectorRows::Row> cursorRows(AppModel& model);
std::vector<InspectorRows::Row> clickRows(AppModel& model);
std::vector<InspectorRows::Row> soundRows(AppModel& model);

}  // namespace CursorEdits

}  // namespace vx
