#include "app/Panels/SpeedUpTypingState.h"

#include <fmt/format.h>
#include <algorithm>

#include "appmodel/OpenDocument.h"
#include "core/Project/TypingSpeedUp.h"
#include "core/Util/Counted.h"

namespace vx::SpeedUpTypingState {

std::vector<LabeledOption<double>> factorOptions() { return {{2, "2×"}, {3, "3×"}, {4, "4×"}}; }

View make(const std::optional<DemoProject>& project) {
  View v;
  if (project)
    v.stretches =
        TypingSpeedUp::typingStretches(*project, TypingSpeedUp::kMinimumStretch, TypingSpeedUp::kMaximumGap);
  for (const TimeRange& r : v.stretches) v.total += r.duration;
  if (v.stretches.empty()) {
    const bool captured = !project || project->metadata.health.keyboardCaptured.value_or(true);
    v.emptyText = std::string(captured ? kNoStretches : kNoKeystrokes);
  } else {
    v.countText =
        fmt::format("{}, {:.1f}s of typing",
                    counted(static_cast<std::int64_t>(v.stretches.size()), "stretch", "stretches"), v.total);
  }
  return v;
}

double saving(const DemoProject& project, double factor) {
  DemoProject trial = project;
  TypingSpeedUp::speedUpTyping(trial, factor);
  return std::max(0.0, project.duration() - trial.duration());
}

std::string buttonText(double saving) { return fmt::format("Speed up — saves {:.1f}s", saving); }

void speedUp(OpenDocument& document, double factor) {
  document.edit("Speed Up Typing", [factor](DemoProject& p) { TypingSpeedUp::speedUpTyping(p, factor); });
}

}  // namespace vx::SpeedUpTypingState
