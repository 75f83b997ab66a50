#pragma once
// What the timeline's content shows, as plain values: the ruler and one row per lane in the
// lanes' order, each item with its rectangle (content points), colour, opacity, label, help text
// and selected state, and the movable blocks behind the lanes that have them. Built from the
// document, the selection, the gesture records and the geometry; the widget only paints it and
// hit-tests it.

#include <optional>
#include <string>
#include <vector>

#include "app/Timeline/MovableBlock.h"
#include "app/Timeline/TimelineDrags.h"
#include "app/Timeline/TimelineGeometry.h"
#include "appmodel/EditorSelection.h"
#include "core/Project/AudioRole.h"
#include "core/Project/ClipEdge.h"
#include "core/Util/TimeRange.h"
#include "core/Util/UUID.h"

namespace vx {

struct DemoProject;
struct LaneReuse;

enum class LaneKind { video, camera, zoom, text, privacy, captions, audio };

// The colours of the lanes, named as the theme names them; the widget maps them to its tokens.
enum class LaneTint {
  video,
  camera,
  zoom,
  loupe,
  text,
  privacy,
  audio,
  voice,
  warning,
  accent,
  white,
  sceneScreen,
  sceneSplit,
  sceneCamera
};

enum class ItemKind {
  clip,
  trimHandle,
  silence,
  shot,
  cutHandle,
  marker,
  zoom,
  overlay,
  region,
  caption,
  audioClip,
  fixedAudio,
  redactionBar
};

struct ItemRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool contains(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  bool operator==(const ItemRect&) const = default;
};

struct LaneItem {
  ItemKind kind = ItemKind::clip;
  // The item's id: clip, silence, shot, cue (cut handle), move, zoom, overlay, caption, audio
  // clip, or the track of a redaction bar.
  UUID id;
  ClipEdge edge = ClipEdge::leading;  // trim handles
  ItemRect rect;                      // content points
  TimeRange span;                     // timeline seconds as drawn
  LaneTint tint = LaneTint::video;
  double opacity = 1;  // of the whole item (a muted clip, a muted track)
  std::optional<std::string> label;
  // What the label shortens to where the whole does not fit ("2×" for "Follow 2×"), so that narrow
  // blocks side by side still tell one another apart.
  std::optional<std::string> shortLabel;
  // Help over the item; a silence mark's, a camera shot's and move's and a redaction bar's are made
  // when asked for (LaneModels::helpText).
  std::string tooltip;
  bool isSelected = false;
  // A trim handle or cut under way, a marker dragged, a bar's track enabled.
  bool isActive = false;
  bool showsMutedGlyph = false;
  bool showsAutomaticMark = false;
  // Room kept at both ends before the label: a clip's trim handles lie inside its ends.
  double labelInset = 0;
  // A movable block's index in its row's `blocks`; -1 for other items.
  int block = -1;
  // A redaction bar's index in its track (LaneModels::barID); -1 for other items.
  int barIndex = -1;

  bool operator==(const LaneItem&) const = default;
};

struct LaneRow {
  LaneKind kind = LaneKind::video;
  std::string label;
  LaneTint tint = LaneTint::video;
  double tintOpacity = 1;
  double top = 0;  // content y of the row
  std::optional<UUID> track;
  std::optional<AudioRole> role;
  bool hasAccessory = false;  // the camera lane's pin and direct buttons
  std::vector<LaneItem> items;  // paint order: later items lie over earlier ones
  std::vector<MovableBlock> blocks;
};

struct LaneModel {
  static constexpr double kTopPadding = 8;
  static constexpr double kBottomPadding = 8;
  static constexpr double kRowSpacing = 4;
  static constexpr double kRulerHeight = 20;
  static constexpr double kBlockHeight = TimelineGeometry::kLaneHeight - 4;

  TimelineGeometry geometry;
  double rulerTop = kTopPadding;
  std::vector<LaneRow> rows;
  double height = 0;
  // Down to the last row that holds something, with the bottom padding: what the timeline shows
  // before the empty rows after it (the ruler alone when nothing holds anything).
  double filledHeight = 0;
  bool isDirecting = false;
  bool hasProject = false;

  const LaneRow* row(LaneKind kind) const;
  // The item or block with `id` in any row, first found; none when missing.
  const LaneItem* item(ItemKind kind, const UUID& id) const;
  const MovableBlock* block(const LaneItem& item) const;
};

// Where a pointer is over the content: the row and item under it, and for a movable block which
// part of it (its edge handles take 10 points at each end while they show).
enum class HitPart { body, leadingEdge, trailingEdge };

struct LaneHit {
  int row = -1;
  int item = -1;
  HitPart part = HitPart::body;
  bool operator==(const LaneHit&) const = default;
};

// Pointer hits skip what takes no pointer (silence marks); help hits find them too.
enum class HitPurpose { pointer, help };

namespace LaneModels {

// The lanes of `project` (none: no project open). With `reuse`, the rows of the build before whose
// inputs are unchanged are moved over from it rather than built again.
LaneModel build(const DemoProject* project, const EditorSelection& selection, const TimelineDrags& drags,
                const TimelineGeometry& geometry, bool isDirecting, LaneReuse* reuse = nullptr);

// The topmost item at content point (x, y). The label column begins at content x `labelLeft`
// (it stays in view while the lanes scroll) and covers the items under it.
std::optional<LaneHit> hitTest(const LaneModel& model, const TimelineDrags& drags, double x, double y,
                               HitPurpose purpose = HitPurpose::pointer, double labelLeft = 0);

const LaneItem& itemAt(const LaneModel& model, const LaneHit& hit);

// Whether items of `kind` are drawn as rounded blocks (which overlapping ones of one look join
// into runs), rather than as handles, marks or bars.
bool drawnAsBlock(ItemKind kind);

// The help text shown over a hit: an edge handle's own, else the item's, from `project`, the
// document the lanes were built from, where the item's is made when asked for.
std::string helpText(const LaneModel& model, const LaneHit& hit, const DemoProject* project);

// A redaction bar's id: its track's UUID in upper case, "-", and the bar's index in the track.
std::string barID(const LaneItem& bar);

// The content x of the playhead at presentation time `playhead`: the gutter plus its timeline
// time, held to the lane duration.
double playheadX(const DemoProject* project, const TimelineGeometry& geometry, double playhead);

}  // namespace LaneModels

}  // namespace vx
