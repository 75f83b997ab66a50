#include "app/Timeline/LaneModel.h"

#include "app/Model/ZoomScaleText.h"

#include <algorithm>
#include <memory>

#include "app/Model/PlayheadTime.h"
#include "app/Timeline/LaneReducers.h"
#include "app/Timeline/LaneReuse.h"
#include "app/Timeline/TimelineLabels.h"
#include "core/Director/CameraDirector/CameraLane.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ItemResizing.h"

namespace vx {

namespace {

using Spans = std::vector<LanePacking::Span>;

constexpr double kLaneHeight = TimelineGeometry::kLaneHeight;
constexpr double kBlockHeight = LaneModel::kBlockHeight;
constexpr double kNarrowestShot = 2;
constexpr double kShotLabelWidth = 44;
constexpr double kShotMarkWidth = 28;
constexpr double kCutGrabWidth = 8;
constexpr double kCutLineWidth = 2;
constexpr double kMarkerWidth = 16;
constexpr double kBarHeight = 5;
constexpr double kBarTop = kLaneHeight - 9;
constexpr double kNarrowestBar = 3;
constexpr double kNarrowestFixedAudio = 2;
constexpr double kMutedTrackOpacity = 0.4;
constexpr double kCaptionTintOpacity = 0.65;
constexpr double kCaptionLaneTintOpacity = 0.7;
constexpr double kMusicTintOpacity = 0.6;
constexpr double kZoomMinDuration = 0.3;
constexpr double kItemMinDuration = 0.2;
// A cue this close to 0 has no cut to drag.
constexpr double kFirstCutTime = 0.001;

struct Builder {
  const DemoProject* project;
  const EditorSelection& selection;
  const TimelineDrags& drags;
  const TimelineGeometry& g;
  double pps;
  double nextTop;
  LaneModel model;
  // The build before, when its selection, gestures, geometry and direction were these.
  LaneReuse* reuse = nullptr;

  double x(double t) const { return TimelineGeometry::kGutter + t * pps; }

  // Moves the next row over from the build before when `inputsSame` says that what it reads did
  // not change and it sits where it sat.
  template <class Same>
  bool keep(LaneKind kind, Same inputsSame) {
    if (!reuse || !project || !inputsSame(reuse->was)) return false;
    const std::size_t index = model.rows.size();
    std::vector<LaneRow>& rows = reuse->before.rows;
    if (index >= rows.size() || rows[index].kind != kind || rows[index].top != nextTop) return false;
    if (index < reuse->kept.size() && reuse->kept[index] != 0) return false;
    model.rows.push_back(std::move(rows[index]));
    nextTop += kLaneHeight + LaneModel::kRowSpacing;
    reuse->kept.resize(std::max(reuse->kept.size(), index + 1), 0);
    reuse->kept[index] = 1;
    return true;
  }

  LaneRow& addRow(LaneKind kind, std::string label, LaneTint tint, double tintOpacity = 1) {
    LaneRow row;
    row.kind = kind;
    row.label = std::move(label);
    row.tint = tint;
    row.tintOpacity = tintOpacity;
    row.top = nextTop;
    nextTop += kLaneHeight + LaneModel::kRowSpacing;
    model.rows.push_back(std::move(row));
    return model.rows.back();
  }

  // A movable block's item, drawn at its live span.
  void addBlock(LaneRow& row, ItemKind kind, MovableBlock block, LaneTint tint,
                std::optional<std::string> label, bool isSelected, double opacity = 1,
                std::string tooltip = {}) {
    LaneItem item;
    item.kind = kind;
    item.id = block.id;
    const double start = block.liveStart(drags);
    const double duration = block.liveDuration(drags);
    item.span = {start, duration};
    item.rect = {x(start), row.top, std::max(duration * pps, MovableBlock::kNarrowest), kBlockHeight};
    item.tint = tint;
    item.opacity = opacity;
    item.label = std::move(label);
    item.tooltip = std::move(tooltip);
    item.isSelected = isSelected;
    item.block = static_cast<int>(row.blocks.size());
    row.blocks.push_back(std::move(block));
    row.items.push_back(std::move(item));
  }

  void videoLane() {
    if (keep(LaneKind::video, [&](const LaneInputs& was) {
          return was.clips == project->timeline.clips && was.silences == project->silences;
        }))
      return;
    LaneRow& row = addRow(LaneKind::video, "Screen", LaneTint::video);
    if (!project) return;
    // A clip and its two trim handles, and the silence marks: room for them all at once, so that
    // thousands of items are not moved as the row grows.
    row.items.reserve(3 * project->timeline.clips.size() + project->silences.size());
    for (const VideoClip& clip : project->timeline.clips) {
      const TimeRange b = LaneReducers::clipBounds(clip, drags.trimming);
      LaneItem block;
      block.kind = ItemKind::clip;
      block.id = clip.id;
      block.span = b;
      block.rect = {x(b.start), row.top, std::max(b.duration * pps, LaneReducers::kNarrowestClip),
                    kBlockHeight};
      block.tint = LaneTint::video;
      block.opacity = clip.isMuted ? LaneReducers::kMutedClipOpacity : 1;
      if (clip.speed != 1) block.label = TimelineLabels::speed(clip.speed);
      block.labelInset = LaneReducers::kTrimHandleWidth;
      block.isSelected = selection == EditorSelection::clip(clip.id);
      block.showsMutedGlyph = clip.isMuted;
      row.items.push_back(std::move(block));
      for (ClipEdge edge : {ClipEdge::leading, ClipEdge::trailing}) {
        LaneItem handle;
        handle.kind = ItemKind::trimHandle;
        handle.id = clip.id;
        handle.edge = edge;
        handle.span = b;
        const double hx = edge == ClipEdge::leading
                              ? b.start * pps
                              : (b.start + b.duration) * pps - LaneReducers::kTrimHandleWidth;
        handle.rect = {TimelineGeometry::kGutter + std::max(hx, 0.0), row.top, LaneReducers::kTrimHandleWidth,
                       kBlockHeight};
        handle.tint = LaneTint::accent;
        handle.isActive = drags.trimming && drags.trimming->clipID == clip.id && drags.trimming->edge == edge;
        row.items.push_back(handle);
      }
    }
    for (const SilenceSpan& silence : project->silences) {
      LaneItem mark;
      mark.kind = ItemKind::silence;
      mark.id = silence.id;
      mark.span = {silence.start, silence.duration};
      mark.rect = {x(silence.start), row.top, std::max(silence.duration * pps, LaneReducers::kNarrowestClip),
                   kBlockHeight};
      mark.tint = LaneTint::warning;
      row.items.push_back(std::move(mark));
    }
  }

  static LaneTint sceneTint(SceneLayout scene) {
    switch (scene) {
      case SceneLayout::screenOnly:
        return LaneTint::sceneScreen;
      case SceneLayout::overlay:
        return LaneTint::camera;
      case SceneLayout::split:
        return LaneTint::sceneSplit;
      case SceneLayout::cameraOnly:
        return LaneTint::sceneCamera;
    }
    return LaneTint::camera;
  }

  void cameraLane() {
    LaneRow& row = addRow(LaneKind::camera, "Camera", LaneTint::camera);
    row.hasAccessory = true;
    // The lane draws a copy with the dragged cut or marker in place; the document is unchanged.
    std::optional<DemoProject> moved;
    if (drags.cutDrag || drags.moveDrag) {
      moved = *project;
      if (drags.cutDrag) CameraLane::moveCue(*moved, drags.cutDrag->id, drags.cutDrag->time);
      if (drags.moveDrag) moved->retimeCameraMove(drags.moveDrag->id, drags.moveDrag->time);
    }
    const DemoProject& shown = moved ? *moved : *project;
    const std::vector<CameraShot> shots = CameraLane::cameraShots(shown);
    for (const CameraShot& shot : shots) {
      const double w = (shot.end - shot.start) * pps;
      LaneItem block;
      block.kind = ItemKind::shot;
      block.id = shot.id();
      block.span = {shot.start, shot.end - shot.start};
      block.rect = {x(shot.start), row.top, std::max(w, kNarrowestShot), kBlockHeight};
      block.tint = sceneTint(shot.scene);
      if (w > kShotLabelWidth) block.label = std::string(TimelineLabels::shotLabel(shot.scene));
      block.isSelected = drags.shotMenu == shot.id();
      block.showsAutomaticMark = shot.isAutomatic && w > kShotMarkWidth;
      row.items.push_back(std::move(block));
    }
    for (const CameraShot& shot : shots) {
      if (!shot.cueID || !(shot.start > kFirstCutTime)) continue;
      LaneItem cut;
      cut.kind = ItemKind::cutHandle;
      cut.id = *shot.cueID;
      cut.span = {shot.start, 0};
      cut.isActive = drags.cutDrag && drags.cutDrag->id == *shot.cueID;
      const double width = cut.isActive ? kCutLineWidth : kCutGrabWidth;
      cut.rect = {x(shot.start) - width / 2, row.top, width, kBlockHeight};
      cut.tint = LaneTint::white;
      row.items.push_back(std::move(cut));
    }
    for (const CameraMove& move : shown.cameraMoves) {
      LaneItem marker;
      marker.kind = ItemKind::marker;
      marker.id = move.id;
      marker.span = {move.time, 0};
      marker.rect = {x(move.time) - kMarkerWidth / 2, row.top, kMarkerWidth, kBlockHeight};
      marker.tint = LaneTint::accent;
      marker.isActive = drags.moveDrag && drags.moveDrag->id == move.id;
      row.items.push_back(std::move(marker));
    }
  }

  void zoomLane() {
    if (keep(LaneKind::zoom, [&](const LaneInputs& was) { return was.zoomEvents == project->zoomEvents; }))
      return;
    LaneRow& row = addRow(LaneKind::zoom, "Zoom", LaneTint::zoom);
    if (!project) return;
    row.items.reserve(project->zoomEvents.size());
    row.blocks.reserve(project->zoomEvents.size());
    auto spans = std::make_shared<Spans>();
    spans->reserve(project->zoomEvents.size());
    for (const ZoomEvent& z : project->zoomEvents) spans->push_back({z.id, z.start, z.duration});
    // A label reads the zoom's style, following and scale only; zooms alike, as most of an Auto
    // Polish's are, share the texts of the one before instead of formatting them again.
    struct Texts {
      ZoomStyle style;
      bool followsCursor;
      double scale;
      std::string label;
      std::string shortLabel;
    };
    std::optional<Texts> texts;
    for (const ZoomEvent& z : project->zoomEvents) {
      if (!texts || texts->style != z.style || texts->followsCursor != z.followsCursor ||
          texts->scale != z.scale)
        texts = Texts{z.style, z.followsCursor, z.scale, TimelineLabels::zoomLabel(z),
                      ZoomScaleText::of(z.scale)};
      addBlock(row, ItemKind::zoom,
               movableBlock(z.id, z.start, z.duration, g.duration, spans, kZoomMinDuration, std::nullopt),
               z.style == ZoomStyle::loupe ? LaneTint::loupe : LaneTint::zoom, texts->label,
               selection == EditorSelection::zoom(z.id));
      row.items.back().shortLabel = texts->shortLabel;
    }
  }

  void overlayLane(LaneKind kind) {
    const bool privacy = kind == LaneKind::privacy;
    // The privacy row's bars are its covers' source spans placed through the clips.
    if (keep(kind, [&](const LaneInputs& was) {
          return was.overlays == project->overlays && (!privacy || (was.redactions == project->redactions &&
                                                                    was.clips == project->timeline.clips));
        }))
      return;
    LaneRow& row =
        privacy ? addRow(kind, "Privacy", LaneTint::privacy) : addRow(kind, "Text", LaneTint::text);
    if (!project) return;
    std::vector<RedactionBlock> bars;
    if (privacy) bars = LaneReducers::redactionBlocks(project);
    row.items.reserve(bars.size() + project->overlays.size());
    row.blocks.reserve(project->overlays.size());
    if (privacy) {
      for (RedactionBlock& bar : bars) {
        LaneItem item;
        item.kind = ItemKind::redactionBar;
        item.id = bar.track;
        item.barIndex = bar.index;
        item.span = bar.span;
        item.rect = {x(bar.span.start), row.top + kBarTop, std::max(bar.span.duration * pps, kNarrowestBar),
                     kBarHeight};
        item.tint = LaneTint::warning;
        item.isSelected = selection == EditorSelection::redaction(bar.track);
        item.isActive = bar.enabled;
        row.items.push_back(std::move(item));
      }
    }
    auto spans = std::make_shared<Spans>();
    for (const Overlay& o : project->overlays) {
      if (o.kind.isSourceSpace() == privacy) spans->push_back({o.id, o.start, o.duration});
    }
    for (const Overlay& o : project->overlays) {
      if (o.kind.isSourceSpace() != privacy) continue;
      addBlock(row, privacy ? ItemKind::region : ItemKind::overlay,
               movableBlock(o.id, o.start, o.duration, g.duration, spans, kItemMinDuration, std::nullopt),
               privacy ? LaneTint::privacy : LaneTint::text, std::string(o.kind.displayName()),
               selection == EditorSelection::overlay(o.id));
      // A block too short for its kind's name still says which kind it is, by its first letter.
      row.items.back().shortLabel = std::string(o.kind.displayName().substr(0, 1));
    }
  }

  void captionLane() {
    if (keep(LaneKind::captions, [&](const LaneInputs& was) { return was.captions == project->captions; }))
      return;
    LaneRow& row = addRow(LaneKind::captions, "Captions", LaneTint::text, kCaptionLaneTintOpacity);
    if (!project->captions.isEnabled) return;
    const auto& cues = project->captions.cues;
    row.items.reserve(cues.size());
    row.blocks.reserve(cues.size());
    auto spans = std::make_shared<Spans>();
    spans->reserve(cues.size());
    for (const CaptionCue& cue : cues) spans->push_back({cue.id, cue.start, cue.duration});
    for (const CaptionCue& cue : cues) {
      addBlock(
          row, ItemKind::caption,
          movableBlock(cue.id, cue.start, cue.duration, g.duration, spans, kItemMinDuration, std::nullopt),
          LaneTint::text, cue.text, false, kCaptionTintOpacity, cue.text);
    }
  }

  static std::pair<std::string, LaneTint> roleLook(AudioRole role, double& tintOpacity) {
    tintOpacity = 1;
    switch (role) {
      case AudioRole::system:
        return {"System Audio", LaneTint::audio};
      case AudioRole::voiceover:
        return {"Voiceover", LaneTint::voice};
      case AudioRole::music:
        tintOpacity = kMusicTintOpacity;
        return {"Music", LaneTint::voice};
      case AudioRole::camera:
        return {"Camera", LaneTint::audio};
      case AudioRole::microphone:
        return {"Microphone", LaneTint::audio};
    }
    return {"Audio", LaneTint::audio};
  }

  void audioLanes() {
    if (!project) return;
    for (const AudioTrack& track : project->audioTracks) {
      double tintOpacity = 1;
      auto [title, tint] = roleLook(track.role, tintOpacity);
      LaneRow& row = addRow(LaneKind::audio, title, tint, tintOpacity);
      row.track = track.id;
      row.role = track.role;
      const bool selected = selection == EditorSelection::audio();
      const double opacity = track.isMuted ? kMutedTrackOpacity : 1;
      std::optional<std::string> label;
      if (track.isMuted) label = std::string(TimelineLabels::kMuted);
      if (isFreelyPlaced(track.role)) {
        auto spans = std::make_shared<Spans>();
        for (const AudioClip& clip : track.clips) spans->push_back({clip.id, clip.start, clip.duration});
        for (const AudioClip& clip : track.clips) {
          const auto bounds = LaneReducers::audioTrimBounds(*project, clip);
          const double limit = bounds ? std::max(g.duration, bounds->upper) : g.duration;
          // The block's colour carries the role's opacity; the track's mute dims the whole block.
          addBlock(row, ItemKind::audioClip,
                   movableBlock(clip.id, clip.start, clip.duration, limit, spans, kItemMinDuration, bounds),
                   tint, label, selected, opacity);
          row.items.back().tooltip.clear();
        }
        continue;
      }
      for (const AudioClip& clip : track.clips) {
        LaneItem item;
        item.kind = ItemKind::fixedAudio;
        item.id = clip.id;
        item.span = {clip.start, clip.duration};
        item.rect = {x(clip.start), row.top, std::max(clip.duration * pps, kNarrowestFixedAudio),
                     kBlockHeight};
        item.tint = tint;
        item.opacity = opacity;
        item.label = label;
        item.isSelected = selected;
        row.items.push_back(std::move(item));
      }
    }
  }
};

}  // namespace

const LaneRow* LaneModel::row(LaneKind kind) const {
  for (const LaneRow& r : rows) {
    if (r.kind == kind) return &r;
  }
  return nullptr;
}

const LaneItem* LaneModel::item(ItemKind kind, const UUID& id) const {
  for (const LaneRow& r : rows) {
    for (const LaneItem& i : r.items) {
      if (i.kind == kind && i.id == id) return &i;
    }
  }
  return nullptr;
}

const MovableBlock* LaneModel::block(const LaneItem& item) const {
  if (item.block < 0) return nullptr;
  for (const LaneRow& r : rows) {
    if (!r.items.empty() && &item >= &r.items.front() && &item <= &r.items.back())
      return &r.blocks[static_cast<std::size_t>(item.block)];
  }
  return nullptr;
}

namespace LaneModels {

bool drawnAsBlock(ItemKind kind) {
  switch (kind) {
    case ItemKind::clip:
    case ItemKind::shot:
    case ItemKind::zoom:
    case ItemKind::overlay:
    case ItemKind::region:
    case ItemKind::caption:
    case ItemKind::audioClip:
    case ItemKind::fixedAudio:
      return true;
    default:
      return false;
  }
}

LaneModel build(const DemoProject* project, const EditorSelection& selection, const TimelineDrags& drags,
                const TimelineGeometry& geometry, bool isDirecting, LaneReuse* reuse) {
  Builder b{project,
            selection,
            drags,
            geometry,
            geometry.pixelsPerSecond(),
            LaneModel::kTopPadding + LaneModel::kRulerHeight + LaneModel::kRowSpacing,
            {}};
  if (reuse && project && reuse->was.hasProject && reuse->was.selection == selection &&
      reuse->was.drags == drags && reuse->was.geometry == geometry && reuse->was.isDirecting == isDirecting &&
      reuse->before.hasProject)
    b.reuse = reuse;
  b.model.geometry = geometry;
  b.model.isDirecting = isDirecting;
  b.model.hasProject = project != nullptr;
  b.videoLane();
  if (project && project->cameraAsset) b.cameraLane();
  b.zoomLane();
  b.overlayLane(LaneKind::text);
  b.overlayLane(LaneKind::privacy);
  if (project && !project->captions.cues.empty()) b.captionLane();
  b.audioLanes();
  b.model.height = b.nextTop - LaneModel::kRowSpacing + LaneModel::kBottomPadding;
  b.model.filledHeight = b.model.rulerTop + LaneModel::kRulerHeight + LaneModel::kBottomPadding;
  for (const LaneRow& row : b.model.rows) {
    if (!row.items.empty())
      b.model.filledHeight = row.top + TimelineGeometry::kLaneHeight + LaneModel::kBottomPadding;
  }
  return std::move(b.model);
}

std::optional<LaneHit> hitTest(const LaneModel& model, const TimelineDrags& drags, double x, double y,
                               HitPurpose purpose, double labelLeft) {
  for (std::size_t r = 0; r < model.rows.size(); ++r) {
    const LaneRow& row = model.rows[r];
    if (y < row.top || y >= row.top + TimelineGeometry::kLaneHeight) continue;
    if (x < labelLeft + TimelineGeometry::kGutter) return std::nullopt;
    for (std::size_t i = row.items.size(); i-- > 0;) {
      const LaneItem& item = row.items[i];
      if (!item.rect.contains(x, y)) continue;
      if (item.kind == ItemKind::silence && purpose == HitPurpose::pointer) continue;
      LaneHit hit{static_cast<int>(r), static_cast<int>(i), HitPart::body};
      if (item.block >= 0) {
        const MovableBlock& block = row.blocks[static_cast<std::size_t>(item.block)];
        // The pointer over a block makes it the hovered one, so its handles show under it.
        TimelineDrags hovered = drags;
        hovered.hoveredBlock = item.id;
        if (block.showsHandles(item.isSelected, hovered)) {
          // The trailing handle lies over the leading one where they meet.
          if (x >= item.rect.right() - MovableBlock::kHandleWidth) {
            hit.part = HitPart::trailingEdge;
          } else if (x < item.rect.x + MovableBlock::kHandleWidth) {
            hit.part = HitPart::leadingEdge;
          }
        }
      }
      return hit;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

const LaneItem& itemAt(const LaneModel& model, const LaneHit& hit) {
  return model.rows[static_cast<std::size_t>(hit.row)].items[static_cast<std::size_t>(hit.item)];
}

std::string helpText(const LaneModel& model, const LaneHit& hit, const DemoProject* project) {
  if (hit.part == HitPart::leadingEdge) return std::string(TimelineLabels::kLeadingHandleHelp);
  if (hit.part == HitPart::trailingEdge) return std::string(TimelineLabels::kTrailingHandleHelp);
  // Silence marks, camera shots and moves and covers are many, every edit builds them again and
  // their help is read rarely: it is made when asked for.
  const LaneItem& item = itemAt(model, hit);
  if (item.kind == ItemKind::silence) return TimelineLabels::silenceHelp(item.span.duration);
  if (item.kind == ItemKind::shot && project) {
    for (CameraShot shot : CameraLane::cameraShots(*project)) {
      if (shot.id() != item.id) continue;
      shot.start = item.span.start;  // where a drag of its cut has it
      shot.end = item.span.end();
      return TimelineLabels::shotHelp(shot);
    }
  }
  if (item.kind == ItemKind::marker && project) {
    for (CameraMove move : project->cameraMoves) {
      if (move.id != item.id) continue;
      move.time = item.span.start;  // where a drag has it
      return TimelineLabels::moveHelp(move);
    }
  }
  if (item.kind == ItemKind::redactionBar && project) {
    for (const RedactionTrack& track : project->redactions)
      if (track.id == item.id) return TimelineLabels::redactionLabel(track);
  }
  return item.tooltip;
}

std::string barID(const LaneItem& bar) {
  RedactionBlock block;
  block.track = bar.id;
  block.index = bar.barIndex;
  return block.id();
}

double playheadX(const DemoProject* project, const TimelineGeometry& geometry, double playhead) {
  const double t = project ? PlayheadTime::timelineTime(*project, playhead) : playhead;
  return geometry.x(std::clamp(t, 0.0, geometry.duration));
}

}  // namespace LaneModels

}  // namespace vx
