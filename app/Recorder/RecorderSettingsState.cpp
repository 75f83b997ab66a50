#include "app/Recorder/RecorderSettingsState.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace vx::RecorderSettings {

namespace {

std::int64_t longSide(Size2 screen) { return std::max(screen.width, screen.height); }

}  // namespace

Choices<int> qualities(Size2 screen) {
  static const Choices<int> caps = {{1920, "1080p"}, {2560, "1440p"}, {3840, "4K"}, {7680, "8K"}};
  const std::int64_t side = longSide(screen);
  Choices<int> choices;
  std::string own;
  for (const auto& [cap, label] : caps) {
    if (cap < side) choices.emplace_back(cap, label);
    if (cap == side) own = label;
  }
  // A screen of another size is named by its short side, as the others are.
  if (own.empty()) own = std::to_string(std::max<std::int64_t>(std::min(screen.width, screen.height), 0)) + "p";
  choices.emplace_back(kKeepsEveryPixel, own);
  return choices;
}

int shownQuality(int maxDimension, Size2 screen) {
  return maxDimension >= longSide(screen) ? kKeepsEveryPixel : maxDimension;
}

double nearestSize(double side) {
  const auto& choices = sizes();
  double best = choices.front().first;
  for (std::size_t i = 1; i < choices.size(); ++i) {
    if (std::abs(choices[i].first - side) < std::abs(best - side)) best = choices[i].first;
  }
  return best;
}

MicModeButton micModeButton(const std::optional<std::filesystem::path>& program) {
  return program ? MicModeButton{true, kMicModeHelp} : MicModeButton{false, kMicModeMissingHelp};
}

std::optional<std::filesystem::path> findSoundSettings(std::optional<std::string> searchPath) {
  if (!searchPath) {
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    searchPath = path;
  }
  std::string_view rest = *searchPath;
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (folder.empty() || folder.front() != '/') continue;
    const std::filesystem::path candidate = std::filesystem::path(folder) / kSoundSettingsProgram;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

PopoverPlacement popoverPlacement(PointF anchorTop, double width, double contentHeight, double gap,
                                  const RectF& free) {
  const bool scrolls = contentHeight > free.height;
  const double height = scrolls ? free.height : contentHeight;
  const double x =
      std::clamp(anchorTop.x - width / 2, free.minX(), std::max(free.minX(), free.maxX() - width));
  const double y =
      std::clamp(anchorTop.y - gap - height, free.minY(), std::max(free.minY(), free.maxY() - height));
  return {RectF{x, y, width, height}, scrolls};
}

}  // namespace vx::RecorderSettings
