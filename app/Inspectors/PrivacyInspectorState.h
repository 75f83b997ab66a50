#pragma once
// What the privacy inspector lists and commits: the project's regions (its source-space
// overlays), a new region at the playhead's timeline time, where a row's click seeks, and the
// region editor's ranges.

#include <optional>
#include <string>
#include <vector>

#include "app/Model/InspectorRows.h"
#include "core/Project/Overlay.h"

namespace vx {

class OpenDocument;
class EditorPreview;
struct DemoProject;
struct EditorSelection;

namespace PrivacyInspectorState {

enum class RegionKind { blur, mask, highlight };

inline constexpr NormalizedRect kDefaultRect{0.34, 0.42, 0.32, 0.16};
inline constexpr double kDefaultRadius = 20;
// A blur's strength runs over these radii; a region lasts at least this long.
inline constexpr double kSoftestBlur = 4;
inline constexpr double kStrongestBlur = 48;
inline constexpr double kShortestRegion = 0.2;

// A new region added at timeline time `at` of a timeline `length` long: to the end, at least
// `kAddedRegionDuration`, and never past the end.
inline constexpr double kAddedRegionDuration = 1;
Overlay newRegion(RegionKind kind, double at, double length);

struct Row {
  UUID id;
  std::string symbol;
  std::string title;
  std::string start;
  bool selected = false;
  bool operator==(const Row&) const = default;
};

std::vector<Row> rows(const std::optional<DemoProject>& project, const EditorSelection& selection);
std::string rowSymbol(const OverlayKind& kind);
// The selected region; none for another overlay or no selection.
std::optional<Overlay> selected(const std::optional<DemoProject>& project, const EditorSelection& selection);

// Where a row's click puts the playhead: into the region, compared and targeted in timeline time,
// returned as presentation time.
double rowSeek(const DemoProject& project, const Overlay& region, double playhead);

double startMaximum(const std::optional<DemoProject>& project);     // at least 0.1
double durationMaximum(const std::optional<DemoProject>& project);  // at least 0.3
std::string startText(double seconds);
std::string durationText(double seconds);
std::string strengthText(double radius);  // "%.0f"

// The blur's radius, or none for a region without strength.
std::optional<double> blurRadius(const Overlay& region);

}  // namespace PrivacyInspectorState

namespace PrivacyEdits {

UUID add(OpenDocument& document, const EditorPreview& preview, PrivacyInspectorState::RegionKind kind);
void expand(OpenDocument& document, const UUID& id);
void setRadius(OpenDocument& document, const UUID& id, double radius);
void remove(OpenDocument& document, const UUID& id);

// The region editor's sliders for `region`: a blur's strength, then its start and duration. Each
// edits the live region and reads `region` once it is gone.
std::vector<InspectorRows::Row> editorRows(OpenDocument& document, const Overlay& region);

}  // namespace PrivacyEdits

}  // namespace vx
