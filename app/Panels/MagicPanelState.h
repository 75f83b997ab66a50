#pragma once
// What the Auto Polish panel shows: its ten switches, the last run's lines, the recording's health
// rows and the silence total, from the project and the last report.

#include <optional>
#include <string>
#include <vector>

#include "core/Director/DirectorReport.h"
#include "core/Director/DirectorSettings.h"
#include "core/Project/DemoProject.h"

namespace vx {
class OpenDocument;
}

namespace vx::MagicPanelState {

inline constexpr std::string_view kHeader = "Applied to this recording";
inline constexpr std::string_view kShowOptions = "Change what it does";
inline constexpr std::string_view kHideOptions = "Hide options";
inline constexpr std::string_view kRunAgain = "Run again";
inline constexpr std::string_view kRunNote = "Replaces its own work. Your edits are kept.";
inline constexpr std::string_view kRemoveSilence = "Remove all silence";
inline constexpr std::string_view kKeystrokesMissing =
    "Keystrokes weren't recorded. Turn on Accessibility in Vexmara's Settings to capture them.";

struct Switch {
  std::string label;
  std::optional<std::string> subtitle;
  bool DirectorSettings::*field = nullptr;
};
// The ten switches in order; captions have none.
const std::vector<Switch>& switches();
// Whether a switch can be changed under `settings`: "Zoom follows the cursor" only with smart zoom.
bool switchEnabled(const Switch& s, const DirectorSettings& settings);

enum class Tone { secondary, tertiary, warning };
struct HealthRow {
  std::string text;
  Tone tone = Tone::tertiary;
  // The first row leads with a symbol: clean or not.
  std::optional<bool> clean;
  bool operator==(const HealthRow&) const = default;
};

struct View {
  std::vector<std::string> lastRun;  // empty: no "Last run" section
  bool showsLastRun = false;
  bool showsHealth = false;
  std::vector<HealthRow> health;
  bool showsSilence = false;
  std::string silenceText;  // "3.5s across 2 gaps"
  bool operator==(const View&) const = default;
};

View make(const std::optional<DemoProject>& project, const std::optional<DirectorReport>& report);

std::vector<HealthRow> healthRows(const CaptureHealth& health);
std::string silenceText(const std::vector<SilenceSpan>& silences);

// One edit cutting every silence out of the video ("Remove Silence").
void removeSilence(OpenDocument& document);

}  // namespace vx::MagicPanelState
