#pragma once
// The editor window's measures: where the inspector folds and the rail narrows, the widths of
// rail and inspector, and the timeline's height, all from the size of the area below the toolbar.

#include <optional>
#include <span>

#include "core/Util/Size2.h"

namespace vx::EditorLayout {

inline constexpr double kNarrowWidth = 1080;      // below: the inspector folds away
inline constexpr double kNarrowRailWidth = 1050;  // below: the narrow rail
inline constexpr double kRailWidth = 82;
inline constexpr double kNarrowRail = 72;
inline constexpr double kInspectorShare = 0.21;
inline constexpr double kInspectorMin = 280;
inline constexpr double kInspectorMax = 340;
inline constexpr double kTimelineMin = 160;
inline constexpr double kTimelineMax = 268;
inline constexpr double kTallShare = 0.15;  // base height share for exports taller than wide
inline constexpr double kWideShare = 0.22;
inline constexpr double kTallRatio = 0.95;
// The preview pane's own chrome: its 14-point margins around the picture, and the heights of the
// toolbar, the transport bar and the divider above the timeline.
inline constexpr double kPreviewInset = 28;
inline constexpr double kToolbarHeight = 44;
inline constexpr double kTransportHeight = 44;
inline constexpr double kDividerHeight = 1;
inline constexpr double kPaletteOffset = 72;
inline constexpr double kPaletteBackdrop = 0.18;

// The tool rail's gaps: 12 points above and below its buttons and 8 between its groups and
// separators while the rail is tall enough for them; a shorter rail (a window near its smallest
// height) gives up the padding first, down to 4, then the group gaps, down to 2, so that the
// 52-point buttons never overlap.
struct RailGaps {
  double padding = 12;
  double spacing = 8;
  bool operator==(const RailGaps&) const = default;
};
inline constexpr double kRailButtonHeight = 52;
inline constexpr double kRailButtonSpacing = 2;
inline constexpr RailGaps kRailGaps{};
inline constexpr RailGaps kTightestRailGaps{4, 2};

// For a rail `height` tall holding `groupSizes` runs of buttons with a 1-point separator between
// consecutive runs.
RailGaps railGaps(double height, std::span<const int> groupSizes);

bool foldsInspector(double width);
double railWidth(double width);
// Whether the inspector column is on screen: always in a wide area, else as the flag says.
bool showsInspector(double width, bool showsInspectorFlag);
// The inspector's width when shown (0.21 × W within 280…340), else 0.
double inspectorWidth(double width, bool showsInspectorFlag);

// The preview keeps at least this much height besides its own chrome when the timeline grows for
// its lanes.
inline constexpr double kPreviewFloor = 240;

// The timeline's height for an area of `width` × `height`, with the open project's export size
// (none: no project). An export side of 0 or less counts as no aspect, so the base height stays.
// `lanesHeight`, the height that shows every lane holding something (none: not known), raises it
// to that, within kTimelineMax and the preview's floor: a lane with sound or blocks is never
// scrolled out of sight for the sake of the preview's margins.
double timelineHeight(double width, double height, bool showsInspectorFlag, std::optional<Size2> exportSize,
                      std::optional<double> lanesHeight = std::nullopt);

}  // namespace vx::EditorLayout
