#include "core/Director/ZoomScoring.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "core/Util/AsciiText.h"

namespace vx {

namespace {

// Typing shortly after the clicks (within this many seconds of the last) means a field was
// clicked, worth a closer look.
constexpr double kTypingWindow = 2.5;
constexpr double kTypingBonus = 0.16;
constexpr double kNoWindowBase = 0.42;
constexpr double kPerExtraClick = 0.06;
constexpr double kMostForExtraClicks = 0.18;
constexpr double kDragBonus = 0.1;
constexpr double kDoubleClickBonus = 0.08;
constexpr double kNearEdge = 0.06;
constexpr double kNearEdgePenalty = 0.22;
constexpr double kCloseToEdge = 0.12;
constexpr double kCloseToEdgePenalty = 0.08;

struct BiasRow {
  std::array<std::string_view, 5> texts;
  double bias;
};

// The first row with a text that the lower-cased identifier contains decides.
constexpr std::array<BiasRow, 4> kBiasRows = {{
    {{"terminal", "iterm", "ghostty", "warp", "alacritty"}, 0.2},
    {{"xcode", "vscode", "code", "sublime", "jetbrains"}, 0.14},
    {{"figma", "sketch"}, 0.06},
    {{"files"}, -0.05},
}};

// Small windows score higher: an area of 0.1 gives 0.71, a full-screen window 0.29.
double base(std::span<const ClickEvent> clicks) {
  std::optional<double> smallest;
  for (const ClickEvent& c : clicks) {
    if (!c.windowFrame) continue;
    const double area = c.windowFrame->area();
    if (!smallest || area < *smallest) smallest = area;
  }
  if (smallest && *smallest > 0) return (std::min(0.8, *smallest) * -0.6 + 0.35) + kNoWindowBase;
  return kNoWindowBase;
}

}  // namespace

namespace ZoomScoring {

TypingTimes::TypingTimes(std::span<const KeystrokeEvent> keystrokes) {
  for (const KeystrokeEvent& k : keystrokes) {
    if (!k.isShortcut && !std::isnan(k.t)) times_.push_back(k.t);
  }
  std::sort(times_.begin(), times_.end());
}

bool TypingTimes::anyWithin(double from, double to) const {
  const auto first = std::lower_bound(times_.begin(), times_.end(), from);
  return first != times_.end() && *first <= to;
}

double importance(const SmartDirector::ZoomCandidate& candidate, const TypingTimes& typing) {
  const std::span<const ClickEvent> clicks = candidate.clicks;
  double score = base(clicks);
  if (!clicks.empty()) {
    score += std::min(static_cast<double>(clicks.size() - 1) * kPerExtraClick, kMostForExtraClicks);
  }
  if (std::ranges::any_of(clicks, &ClickEvent::isDrag)) score += kDragBonus;
  if (std::ranges::any_of(clicks, &ClickEvent::isDoubleClick)) score += kDoubleClickBonus;
  if (typing.anyWithin(candidate.start, candidate.end + kTypingWindow)) score += kTypingBonus;
  const auto named =
      std::ranges::find_if(clicks, [](const ClickEvent& c) { return c.application.has_value(); });
  if (named != clicks.end()) score += SmartDirector::applicationBias(*named->application);

  const UnitPoint2 c = candidate.center;
  const double edge = std::min({c.x, 1 - c.x, c.y, 1 - c.y});
  if (edge < kNearEdge) {
    score -= kNearEdgePenalty;
  } else if (edge < kCloseToEdge) {
    score -= kCloseToEdgePenalty;
  }
  if (std::isnan(score)) return 0;
  return std::clamp(score, 0.0, 1.0);
}

}  // namespace ZoomScoring

double SmartDirector::importance(const ZoomCandidate& candidate, const RecordingMetadata& metadata) {
  return ZoomScoring::importance(candidate, ZoomScoring::TypingTimes(metadata.keystrokes.get()));
}

double SmartDirector::applicationBias(std::string_view application) {
  const std::string lower = AsciiText::lowercased(application);
  for (const BiasRow& row : kBiasRows) {
    for (std::string_view text : row.texts) {
      if (!text.empty() && lower.find(text) != std::string::npos) return row.bias;
    }
  }
  return 0;
}

}  // namespace vx
