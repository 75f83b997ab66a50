#pragma once
// What the zoom tool's inspector shows and commits: the selected zoom's rows, the centre rule that
// keeps a camera zoom's magnified view inside the frame, the edits of one field, of the kind, of
// the centre and the deletion, and the "All zooms" list.

#include <optional>
#include <string>
#include <vector>

#include "app/Model/InspectorRows.h"
#include "app/Model/LabeledOption.h"
#include "appmodel/EditorSelection.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ZoomEvent.h"
#include "core/Project/ZoomKind.h"

namespace vx {

class OpenDocument;

namespace ZoomInspectorState {

inline constexpr std::string_view kEmptyText =
    "Select a zoom in the timeline, or add one at the playhead: Manual, Follow, Glass Loupe, or Auto from "
    "your clicks.";
inline constexpr std::string_view kNoZoomsText = "None yet — run Auto Polish or add one.";
inline constexpr std::string_view kAutomaticNote =
    "Added by Auto Polish. Editing it keeps it; re-running Auto Polish would replace it.";
inline constexpr std::string_view kFollowTitle = "Follow the cursor";
inline constexpr std::string_view kFollowSubtitle =
    "On: the lens moves with the cursor. Off: it stays on one detail you can drag on the preview";

// The zoom the selection names in `project`, when there is one.
std::optional<ZoomEvent> selectedZoom(const std::optional<DemoProject>& project,
                                      const EditorSelection& selection);

// The kind the picker shows: an automatic zoom as follow or manual.
ZoomKind pickedKind(const ZoomEvent& zoom);

struct SliderRange {
  double lo = 0;
  double hi = 1;
  bool operator==(const SliderRange&) const = default;
};

// The ranges that do not follow the zoom or the project: the loupe's lens as a share of the frame,
// a zoom's length and each ramp in seconds.
inline constexpr SliderRange kLensSizeRange{0.06, 0.4};
inline constexpr SliderRange kDurationRange{0.3, 8.0};
inline constexpr SliderRange kRampRange{0, 2};

struct Editor {
  std::string title;       // "Zoom" or "Glass Loupe"
  std::string scaleLabel;  // "Scale" or "Magnify"
  SliderRange scaleRange;
  bool showsLensSize = false;
  bool showsCentre = false;  // X and Y
  bool showsMotionBlur = false;
  bool showsFollowToggle = false;
  bool showsAutomaticNote = false;
  std::string summary;       // under the kind picker
  std::string centreButton;  // "Centre on cursor" or "Move to cursor"
  SliderRange startRange;
  bool operator==(const Editor&) const = default;
};

// The editor's rows for `zoom` in `project` (none selected: title "Zoom" and the empty text).
Editor editor(const DemoProject* project, const std::optional<ZoomEvent>& zoom);

std::string scaleText(double scale);       // "1.6×", "1.65×"
std::string percentText(double value);     // "25%"
std::string timeText(double seconds);      // "0:04"
std::string durationText(double seconds);  // "1.5s"
std::string rampText(double seconds);      // "0.65s"

std::vector<LabeledOption<ZoomKind>> kindOptions();
std::vector<LabeledOption<Easing>> easingOptions();

struct ListRow {
  UUID id;
  std::string time;
  std::string symbol;
  std::string scale;  // "1.65×"
  std::optional<std::string> note;
  bool isAutomatic = false;
  bool isSelected = false;
  bool operator==(const ListRow&) const = default;
};

std::vector<ListRow> list(const std::optional<DemoProject>& project, const EditorSelection& selection);

// Where a click on a list row moves the playhead: the zoom's middle on the timeline, plus the intro.
double seekTarget(const DemoProject& project, const ZoomEvent& zoom);

}  // namespace ZoomInspectorState

// The zoom inspector's edits. Each looks the zoom up by id in the live project and does nothing
// when it is gone or already holds the value; otherwise one edit that also makes the zoom
// hand-made and applies the centre rule to a camera zoom.
namespace ZoomEdits {

template <class T>
void setField(OpenDocument& document, const UUID& id, T ZoomEvent::*field, const T& value);
void setCentreX(OpenDocument& document, const UUID& id, double x);
void setCentreY(OpenDocument& document, const UUID& id, double y);
void setKind(OpenDocument& document, const UUID& id, ZoomKind kind);
// Moves the centre to the pointer at the zoom's middle; nothing without pointer samples.
void centreOnCursor(OpenDocument& document, const UUID& id);
// Removes the zoom and clears the selection.
void remove(OpenDocument& document, const UUID& id);

// Reads a field of the live zoom, or `fallback` once it is gone.
template <class T>
T read(const OpenDocument& document, const UUID& id, T ZoomEvent::*field, const T& fallback);

// The editor's rows under its kind picker for the zoom `drawn`, as `view` has them: the scale,
// the lens, the centre, the timing, motion blur, following and the easing. Each edits the live zoom
// and reads `drawn` once it is gone.
std::vector<InspectorRows::Row> editorRows(OpenDocument& document, const ZoomEvent& drawn,
                                           const ZoomInspectorState::Editor& view);

}  // namespace ZoomEdits

}  // namespace vx

#include "app/Inspectors/ZoomEditsImpl.h"
