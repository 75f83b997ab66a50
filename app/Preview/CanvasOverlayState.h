#pragma once
// What the canvas overlay shows and edits, as pure functions of the document, the selection, the
// tool, the playhead and the canvas composer: whether there is anything to edit, what to show,
// and each piece with its geometry in view points, its tint and its key. Pieces keep their key
// while they show the same item (an outline that becomes the selected region's editor keeps it),
// so a drag survives the edits it makes.

#include <optional>
#include <string>
#include <vector>

#include "app/Model/EditorTool.h"
#include "appmodel/EditorSelection.h"
#include "core/Util/NormalizedRect.h"
#include "core/Util/RectF.h"
#include "core/Util/Size2.h"
#include "core/Util/UUID.h"
#include "render/Compose/FrameComposer.h"
#include "render/Compose/FrameState.h"

namespace vx {

struct DemoProject;
struct Overlay;
struct ZoomEvent;

// The theme colours the overlay's pieces are drawn in; the widget maps them to Theme.
enum class OverlayTint { none, accent, warning, trackZoom, trackVoice, trackLoupe, trackText };

struct RegionTarget {
  UUID id;
  NormalizedRect rect;
  OverlayTint tint = OverlayTint::accent;
  bool operator==(const RegionTarget&) const = default;
};

struct OtherRegion {
  UUID id;
  NormalizedRect rect;
  std::string label;
  bool operator==(const OtherRegion&) const = default;
};

struct RedactionOnScreen {
  UUID id;
  NormalizedRect rect;
  std::string label;
  bool isSelected = false;
  bool operator==(const RedactionOnScreen&) const = default;
};

// Everything the overlay reads.
struct CanvasOverlayInput {
  const DemoProject* project = nullptr;
  EditorSelection selection;
  EditorTool tool = EditorTool::background;
  // The playhead, in presentation seconds.
  double time = 0;
  bool isPlaying = false;
  bool editingCrop = false;
  const FrameComposer* composer = nullptr;
  double boxWidth = 0;
  double boxHeight = 0;
};

// A region's label chip sits this far above its outline (points).
inline constexpr double kRegionLabelRise = 18;

struct OverlayPiece {
  enum class Kind { rectEditor, outline, deleteBadge, moveHandle, loupeRing };
  // What a change of the piece writes.
  enum class Target { crop, region, redaction, camera, loupe, text };

  std::string key;
  Kind kind = Kind::rectEditor;
  Target target = Target::crop;
  std::optional<UUID> id;
  // Rectangles and outlines: the rectangle; handles: the centre (no size); the badge: its top-left
  // corner (no size); the ring: its bounds.
  RectF geometry;
  OverlayTint tint = OverlayTint::none;
  std::string label;
  // How far the label's chip sits above the outline's top edge, in points: a region's over its
  // corner, a found item's on its cover (the text around a small cover lies close above it).
  double labelRise = 0;
  bool keepsAspect = false;
  bool operator==(const OverlayPiece&) const = default;
};

struct CanvasOverlayLayout {
  // Whether the layer takes the pointer; otherwise clicks reach the preview beneath.
  bool takesPointer = false;
  // Bottom to top.
  std::vector<OverlayPiece> pieces;
  // What the pieces were computed with; their changes are written with the same.
  std::optional<FrameComposer> composer;
  FrameState state;
  double scale = 1;
  Size2 canvas;
  double time = 0;
};

namespace CanvasOverlayRules {

// The timeline time the overlay's span tests use at playhead `time`.
double timelineTime(const DemoProject& project, double time);

bool hasSomethingToEdit(const CanvasOverlayInput& input);
std::optional<RegionTarget> regionTarget(const DemoProject& project, const EditorSelection& selection);
const Overlay* textTarget(const DemoProject& project, const EditorSelection& selection);
const ZoomEvent* loupeTarget(const DemoProject& project, const EditorSelection& selection);
std::vector<OtherRegion> otherRegions(const DemoProject& project, const EditorSelection& selection, EditorTool tool,
                                      double time);
std::vector<RedactionOnScreen> redactionsOnScreen(const DemoProject& project, const EditorSelection& selection,
                                                  EditorTool tool, double time);

// The rectangle of a region overlay's kind; none for the other kinds.
std::optional<NormalizedRect> regionRect(const Overlay& overlay);
// A source rectangle in view points, and back.
RectF project(const NormalizedRect& rect, double scale, const FrameComposer& composer, const FrameState& state);
NormalizedRect unproject(const RectF& viewRect, double scale, const FrameComposer& composer, const FrameState& state);

// The layer: empty unless there is a project, a composer, a box over 2 points a side and
// something to edit.
CanvasOverlayLayout layout(const CanvasOverlayInput& input);

}  // namespace vx::CanvasOverlayRules

}  // namespace vx
