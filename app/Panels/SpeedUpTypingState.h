#pragma once
// What the typing speed-up section shows: the stretches of typing, their total and the seconds the
// chosen factor saves, computed by trying the speed-up on a copy so that clips already near the
// fastest speed never promise a saving the edit cannot make.

#include <optional>
#include <string>
#include <vector>

#include "app/Model/LabeledOption.h"
#include "core/Project/DemoProject.h"
#include "core/Util/TimeRange.h"

namespace vx {
class OpenDocument;
}

namespace vx::SpeedUpTypingState {

inline constexpr double kDefaultFactor = 3;
inline constexpr std::string_view kNoStretches = "No long typing stretches in this recording.";
inline constexpr std::string_view kNoKeystrokes = "Keystrokes weren't recorded, so typing can't be found.";

std::vector<LabeledOption<double>> factorOptions();

struct View {
  std::vector<TimeRange> stretches;
  double total = 0;
  // Empty stretches: the one text shown instead of the controls.
  std::string emptyText;
  std::string countText;  // "2 stretches, 10.0s of typing"
  bool operator==(const View&) const = default;
};

View make(const std::optional<DemoProject>& project);

// The seconds the speed-up by `factor` takes off the timeline: the timeline's length before less
// its length after the edit, tried on a copy.
double saving(const DemoProject& project, double factor);
std::string buttonText(double saving);  // "Speed up — saves 6.7s"

// One edit speeding the typing up by `factor` ("Speed Up Typing").
void speedUp(OpenDocument& document, double factor);

}  // namespace vx::SpeedUpTypingState
