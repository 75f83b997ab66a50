#include "app/Editor/EditorLayout.h"

#include <algorithm>

namespace vx::EditorLayout {

RailGaps railGaps(double height, std::span<const int> groupSizes) {
  if (groupSizes.empty()) return kRailGaps;
  double buttons = 0;
  for (int n : groupSizes) buttons += n * kRailButtonHeight + std::max(n - 1, 0) * kRailButtonSpacing;
  const double separators = static_cast<double>(groupSizes.size() - 1);
  // Runs and separators alternate; each pair of neighbours is one gap.
  const double gaps = 2 * separators;
  const auto needed = [&](const RailGaps& g) { return 2 * g.padding + buttons + separators + gaps * g.spacing; };
  RailGaps result = kRailGaps;
  double excess = needed(result) - height;
  if (!(excess > 0)) return result;
  result.padding = std::max(kTightestRailGaps.padding, result.padding - excess / 2);
  excess = needed(result) - height;
  if (excess > 0 && gaps > 0) result.spacing = std::max(kTightestRailGaps.spacing, result.spacing - excess / gaps);
  return result;
}

bool foldsInspector(double width) { return width < kNarrowWidth; }

double railWidth(double width) { return width < kNarrowRailWidth ? kNarrowRail : kRailWidth; }

bool showsInspector(double width, bool showsInspectorFlag) {
  return !foldsInspector(width) || showsInspectorFlag;
}

double inspectorWidth(double width, bool showsInspectorFlag) {
  if (!showsInspector(width, showsInspectorFlag)) return 0;
  return std::clamp(kInspectorShare * width, kInspectorMin, kInspectorMax);
}

namespace {

double fittedTimelineHeight(double width, double height, bool showsInspectorFlag,
                            std::optional<Size2> exportSize) {
  double aspect = 16.0 / 9.0;
  if (exportSize) {
    // A side of 0 or less gives no aspect (the division would be by zero or turn the sign).
    aspect = exportSize->width > 0 && exportSize->height > 0
                 ? static_cast<double>(exportSize->width) / static_cast<double>(exportSize->height)
                 : 0;
  }
  const double share = exportSize && aspect < kTallRatio ? kTallShare : kWideShare;
  const double base = std::clamp(share * height, kTimelineMin, kTimelineMax);
  const double preview = width - railWidth(width) - inspectorWidth(width, showsInspectorFlag);
  if (!(aspect > 0) || !(preview > 0)) return base;
  const double needed = (preview - kPreviewInset) / aspect + kPreviewInset;
  const double room = height - kToolbarHeight - kTransportHeight - kDividerHeight - needed;
  return std::max(std::min(room, base), kTimelineMin);
}

}  // namespace

double timelineHeight(double width, double height, bool showsInspectorFlag, std::optional<Size2> exportSize,
                      std::optional<double> lanesHeight) {
  const double fitted = fittedTimelineHeight(width, height, showsInspectorFlag, exportSize);
  if (!lanesHeight || !(*lanesHeight > fitted)) return fitted;
  const double most =
      std::min(kTimelineMax, height - kToolbarHeight - kTransportHeight - kDividerHeight - kPreviewFloor);
  return std::max(fitted, std::min(*lanesHeight, most));
}

}  // namespace vx::EditorLayout
