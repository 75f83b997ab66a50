#include "app/Preview/CanvasOverlayState.h"

#include <algorithm>
#include <cmath>

#include "app/Model/PlayheadTime.h"
#include "core/Privacy/ProjectRedactions.h"
#include "core/Project/DemoProject.h"
#include "core/Project/PresentationTime.h"
#include "core/Util/EnumTable.h"

namespace vx::CanvasOverlayRules {

namespace {

// Below this many points a side the box shows nothing to edit.
constexpr double kSmallestBox = 2;

bool spanContains(double start, double duration, double t) { return start <= t && t < start + std::max(0.0, duration); }

std::optional<UUID> selectedID(const EditorSelection& selection, EditorSelection::Kind kind) {
  if (selection.kind() != kind) return std::nullopt;
  return selection.id();
}

OverlayTint regionTint(const Overlay& overlay) {
  return std::visit(
      [](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, OverlayKind::Highlight>) return OverlayTint::warning;
        if constexpr (std::is_same_v<K, OverlayKind::Box>) return OverlayTint::trackZoom;
        return OverlayTint::accent;
      },
      overlay.kind.value);
}

bool sceneSettledOnOverlay(const FrameState& state) {
  return state.scene.to == SceneLayout::overlay && (state.scene.from == state.scene.to || state.scene.progress >= 1);
}

}  // namespace

double timelineTime(const DemoProject& project, double time) { return PlayheadTime::timelineTime(project, time); }

std::optional<NormalizedRect> regionRect(const Overlay& overlay) {
  return std::visit(
      [](const auto& kind) -> std::optional<NormalizedRect> {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, OverlayKind::Blur> || std::is_same_v<K, OverlayKind::Highlight> ||
                      std::is_same_v<K, OverlayKind::Box> || std::is_same_v<K, OverlayKind::Mask>)
          return kind.region;
        return std::nullopt;
      },
      overlay.kind.value);
}

std::optional<RegionTarget> regionTarget(const DemoProject& project, const EditorSelection& selection) {
  const auto id = selectedID(selection, EditorSelection::Kind::overlay);
  if (!id) return std::nullopt;
  for (const Overlay& overlay : project.overlays) {
    if (overlay.id != *id) continue;
    const auto rect = regionRect(overlay);
    if (!rect) return std::nullopt;
    return RegionTarget{overlay.id, *rect, regionTint(overlay)};
  }
  return std::nullopt;
}

const Overlay* textTarget(const DemoProject& project, const EditorSelection& selection) {
  const auto id = selectedID(selection, EditorSelection::Kind::overlay);
  if (!id) return nullptr;
  for (const Overlay& overlay : project.overlays) {
    if (overlay.id != *id) continue;
    return regionRect(overlay) ? nullptr : &overlay;
  }
  return nullptr;
}

const ZoomEvent* loupeTarget(const DemoProject& project, const EditorSelection& selection) {
  const auto id = selectedID(selection, EditorSelection::Kind::zoom);
  if (!id) return nullptr;
  for (const ZoomEvent& zoom : project.zoomEvents) {
    if (zoom.id != *id) continue;
    return zoom.style == ZoomStyle::loupe ? &zoom : nullptr;
  }
  return nullptr;
}

std::vector<OtherRegion> otherRegions(const DemoProject& project, const EditorSelection& selection, EditorTool tool,
                                      double time) {
  std::vector<OtherRegion> regions;
  if (tool != EditorTool::privacy) return regions;
  const double t = timelineTime(project, time);
  const auto selected = selectedID(selection, EditorSelection::Kind::overlay);
  for (const Overlay& overlay : project.overlays) {
    if (selected && overlay.id == *selected) continue;
    if (!spanContains(overlay.start, overlay.duration, t)) continue;
    const auto rect = regionRect(overlay);
    if (!rect) continue;
    regions.push_back({overlay.id, *rect, std::string(overlay.kind.displayName())});
  }
  return regions;
}

std::vector<RedactionOnScreen> redactionsOnScreen(const DemoProject& project, const EditorSelection& selection,
                                                  EditorTool tool, double time) {
  std::vector<RedactionOnScreen> shown;
  if (tool != EditorTool::privacy || project.redactions.empty()) return shown;
  const auto source = ProjectRedactions::sourceTime(project, time);
  if (!source) return shown;
  const VideoClip* clip = project.timeline.clip(time - PresentationTime::introDuration(project));
  const auto selected = selectedID(selection, EditorSelection::Kind::redaction);
  for (const RedactionTrack& track : project.redactions) {
    const bool isSelected = selected && track.id == *selected;
    if (!track.isEnabled && !isSelected) continue;
    if (track.asset && clip && clip->asset != *track.asset) continue;
    const auto rect = track.rect(*source);
    if (!rect) continue;
    shown.push_back({track.id, *rect, std::string(displayName(track.kind)), isSelected});
  }
  return shown;
}

bool hasSomethingToEdit(const CanvasOverlayInput& input) {
  if (!input.project) return false;
  // Playing comes before any read of the playhead.
  if (input.isPlaying) return false;
  if (input.editingCrop) return true;
  const DemoProject& project = *input.project;
  const double t = timelineTime(project, input.time);
  if (input.tool == EditorTool::privacy) {
    for (const Overlay& overlay : project.overlays)
      if (regionRect(overlay) && spanContains(overlay.start, overlay.duration, t)) return true;
  }
  if (!redactionsOnScreen(project, input.selection, input.tool, input.time).empty()) return true;
  if (regionTarget(project, input.selection)) return true;
  if (textTarget(project, input.selection)) return true;
  if (const ZoomEvent* loupe = loupeTarget(project, input.selection);
      loupe && !loupe->followsCursor && spanContains(loupe->start, loupe->duration, t))
    return true;
  if (input.tool == EditorTool::camera) return project.usesCamera();
  return false;
}

RectF project(const NormalizedRect& r, double scale, const FrameComposer& composer, const FrameState& state) {
  const PointF a = composer.canvasPoint(UnitPoint2{r.x, r.y}, state);
  const PointF b = composer.canvasPoint(UnitPoint2{r.x + r.width, r.y + r.height}, state);
  return {scale * std::min(a.x, b.x), scale * std::min(a.y, b.y), scale * std::abs(b.x - a.x),
          scale * std::abs(b.y - a.y)};
}

NormalizedRect unproject(const RectF& v, double scale, const FrameComposer& composer, const FrameState& state) {
  return composer.sourceRect(RectF{v.x / scale, v.y / scale, v.width / scale, v.height / scale}, state);
}

CanvasOverlayLayout layout(const CanvasOverlayInput& input) {
  CanvasOverlayLayout result;
  result.takesPointer = hasSomethingToEdit(input);
  result.time = input.time;
  if (!input.project || !input.composer || !result.takesPointer) return result;
  if (!(input.boxWidth >= kSmallestBox) || !(input.boxHeight >= kSmallestBox)) return result;
  const DemoProject& document = *input.project;
  const FrameComposer& composer = *input.composer;
  result.composer = composer;
  composer.state(input.time, 1.0 / 60.0, result.state);
  const FrameState& state = result.state;
  result.canvas = composer.canvas();
  if (result.canvas.width < 1) return result;
  result.scale = input.boxWidth / static_cast<double>(result.canvas.width);
  const double scale = result.scale;
  if (!std::isfinite(scale) || scale <= 0) return result;
  auto& pieces = result.pieces;

  if (input.editingCrop) {
    OverlayPiece crop;
    crop.key = "crop";
    crop.target = OverlayPiece::Target::crop;
    crop.geometry = project(document.sourceCrop.value_or(NormalizedRect{0, 0, 1, 1}), scale, composer, state);
    crop.tint = OverlayTint::accent;
    pieces.push_back(crop);
  }
  for (const OtherRegion& region : otherRegions(document, input.selection, input.tool, input.time)) {
    OverlayPiece outline;
    outline.key = "region:" + region.id.uuidString();
    outline.kind = OverlayPiece::Kind::outline;
    outline.target = OverlayPiece::Target::region;
    outline.id = region.id;
    outline.geometry = project(region.rect, scale, composer, state);
    outline.label = region.label;
    outline.labelRise = kRegionLabelRise;
    pieces.push_back(outline);
  }
  for (const RedactionOnScreen& redaction : redactionsOnScreen(document, input.selection, input.tool, input.time)) {
    OverlayPiece piece;
    piece.key = "redaction:" + redaction.id.uuidString();
    piece.kind = redaction.isSelected ? OverlayPiece::Kind::rectEditor : OverlayPiece::Kind::outline;
    piece.target = OverlayPiece::Target::redaction;
    piece.id = redaction.id;
    piece.geometry = project(redaction.rect, scale, composer, state);
    piece.tint = redaction.isSelected ? OverlayTint::warning : OverlayTint::none;
    piece.label = redaction.isSelected ? std::string() : redaction.label;
    pieces.push_back(piece);
  }
  if (const auto target = regionTarget(document, input.selection)) {
    OverlayPiece editor;
    editor.key = "region:" + target->id.uuidString();
    editor.target = OverlayPiece::Target::region;
    editor.id = target->id;
    editor.geometry = project(target->rect, scale, composer, state);
    editor.tint = target->tint;
    pieces.push_back(editor);
    OverlayPiece badge;
    badge.key = "badge:" + target->id.uuidString();
    badge.kind = OverlayPiece::Kind::deleteBadge;
    badge.target = OverlayPiece::Target::region;
    badge.id = target->id;
    badge.geometry = {editor.geometry.maxX() - 9, editor.geometry.minY() - 25, 0, 0};
    pieces.push_back(badge);
  }
  if (input.tool == EditorTool::camera && document.cameraAsset && sceneSettledOnOverlay(state) &&
      state.cameraBubbleRect) {
    OverlayPiece camera;
    camera.key = "camera";
    camera.target = OverlayPiece::Target::camera;
    const RectF& bubble = *state.cameraBubbleRect;
    camera.geometry = {bubble.x * scale, bubble.y * scale, bubble.width * scale, bubble.height * scale};
    camera.tint = OverlayTint::trackVoice;
    camera.keepsAspect = true;
    pieces.push_back(camera);
  }
  if (const ZoomEvent* loupe = loupeTarget(document, input.selection);
      loupe && !loupe->followsCursor && state.loupeCanvasCenter) {
    const PointF c{scale * state.loupeCanvasCenter->x, scale * state.loupeCanvasCenter->y};
    const double r = scale * state.loupeRadiusPx;
    OverlayPiece ring;
    ring.key = "loupe-ring";
    ring.kind = OverlayPiece::Kind::loupeRing;
    ring.target = OverlayPiece::Target::loupe;
    ring.id = loupe->id;
    ring.geometry = {c.x - r, c.y - r, 2 * r, 2 * r};
    ring.tint = OverlayTint::trackLoupe;
    pieces.push_back(ring);
    OverlayPiece handle;
    handle.key = "loupe:" + loupe->id.uuidString();
    handle.kind = OverlayPiece::Kind::moveHandle;
    handle.target = OverlayPiece::Target::loupe;
    handle.id = loupe->id;
    handle.geometry = {c.x, c.y, 0, 0};
    handle.tint = OverlayTint::trackLoupe;
    pieces.push_back(handle);
  }
  if (const Overlay* text = textTarget(document, input.selection)) {
    OverlayPiece handle;
    handle.key = "text:" + text->id.uuidString();
    handle.kind = OverlayPiece::Kind::moveHandle;
    handle.target = OverlayPiece::Target::text;
    handle.id = text->id;
    handle.geometry = {scale * static_cast<double>(result.canvas.width) * text->position.x,
                       scale * static_cast<double>(result.canvas.height) * text->position.y, 0, 0};
    handle.tint = OverlayTint::trackText;
    pieces.push_back(handle);
  }
  // Nothing non-finite reaches a piece.
  std::erase_if(pieces, [](const OverlayPiece& p) {
    return !std::isfinite(p.geometry.x) || !std::isfinite(p.geometry.y) || !std::isfinite(p.geometry.width) ||
           !std::isfinite(p.geometry.height);
  });
  return result;
}

}  // namespace vx::CanvasOverlayRules
