#include "bridge/LaunchReason.h"

#include <fmt/format.h>

#include <array>
#include <vector>

namespace vx::LaunchReason {

namespace {

// Qt's words for an X display that does not answer ("qt.qpa.xcb: could not connect to display :1").
constexpr std::string_view kNoDisplay = "could not connect to display";

// What Qt prints after a platform plugin failed, which says nothing of the cause.
constexpr std::array<std::string_view, 4> kAdvice = {
    "Available platform plugins are",
    "This application failed to start because no Qt platform plugin could be initialized",
    "Reinstalling the application may fix this problem",
    "Aborted",
};

std::string_view stripped(std::string_view line) {
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    if (const std::string_view line = stripped(text.substr(0, end)); !line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool isAdvice(std::string_view line) {
  for (std::string_view advice : kAdvice) {
    if (line.starts_with(advice)) return true;
  }
  return false;
}

}  // namespace

std::string of(std::string_view errors) {
  const std::vector<std::string_view> lines = linesOf(errors);
  for (std::string_view line : lines) {
    const auto at = line.find(kNoDisplay);
    if (at == std::string_view::npos) continue;
    const std::string_view display = stripped(line.substr(at + kNoDisplay.size()));
    if (display.empty())
      return "it found no display to open its windows on (DISPLAY is not set). Start the agent from your "
             "desktop session, or set DISPLAY to a running display.";
    return fmt::format(
        "it could not connect to the display {}. Start the agent from your desktop session, or set DISPLAY "
        "to a running display.",
        display);
  }
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (!isAdvice(*line)) return std::string(*line);
  }
  return {};
}

}  // namespace vx::LaunchReason
