#include "app/Editor/EditorLayout.h"

#include <algorithm>

namespace vx::EditorLayout {

bool foldsInspector(double width) { return width < kNarrowWidth; }

double railWidth(double width) { return width < kNarrowRailWidth ? kNarrowRail : kRailWidth; }

bool showsInspector(double width, bool showsInspectorFlag) {
  return !foldsInspector(width) || showsInspectorFlag;
}

double inspectorWidth(double width, bool showsInspectorFlag) {
  if (!showsInspector(width, showsInspectorFlag)) return 0;
  return std::clamp(kInspectorShare * width, kInspectorMin, kInspectorMax);
}

double timelineHeight(double width, double height, bool showsInspectorFlag, std::optional<Size2> exportSize) {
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

}  // namespace vx::EditorLayout
