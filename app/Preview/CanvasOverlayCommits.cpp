#include "app/Preview/CanvasOverlayCommits.h"

#include <algorithm>
#include <cmath>

#include "app/Model/PlayheadTime.h"
#include "appmodel/OpenDocument.h"
#include "core/Privacy/ProjectRedactions.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ItemEdits.h"

namespace vx::CanvasOverlayCommits {

namespace {

bool finiteRect(const NormalizedRect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}
bool finiteRect(const RectF& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}
bool usableScale(double scale) { return std::isfinite(scale) && scale > 0; }

}  // namespace

void commitCrop(DemoProject& project, const RectF& viewRect, double scale, const FrameComposer& composer,
                const FrameState& state) {
  if (!usableScale(scale) || !finiteRect(viewRect)) return;
  NormalizedRect r = CanvasOverlayRules::unproject(viewRect, scale, composer, state);
  if (!finiteRect(r)) return;
  r.width = std::clamp(r.width, kSmallestCropSide, 1.0);
  r.height = std::clamp(r.height, kSmallestCropSide, 1.0);
  r.x = std::clamp(r.x, 0.0, 1 - r.width);
  r.y = std::clamp(r.y, 0.0, 1 - r.height);
  if (r.width > kWholeFrame && r.height > kWholeFrame)
    project.sourceCrop.reset();
  else
    project.sourceCrop = r;
}

void commitRegion(DemoProject& project, const UUID& id, const RectF& viewRect, double scale,
                  const FrameComposer& composer, const FrameState& state) {
  if (!usableScale(scale) || !finiteRect(viewRect)) return;
  const NormalizedRect r = CanvasOverlayRules::unproject(viewRect, scale, composer, state);
  if (!finiteRect(r)) return;
  // A region moved on the canvas keeps its mark: a scanner's region stays the scanner's.
  ItemEdits::editOverlay(
      project, id,
      [&](Overlay& overlay) {
        std::visit(
            [&](auto& kind) {
              using K = std::decay_t<decltype(kind)>;
              if constexpr (std::is_same_v<K, OverlayKind::Blur> ||
                            std::is_same_v<K, OverlayKind::Highlight> ||
                            std::is_same_v<K, OverlayKind::Box> || std::is_same_v<K, OverlayKind::Mask>)
                kind.region = r;
            },
            overlay.kind.value);
      },
      ItemEdits::Ownership::keep);
}

void commitRedaction(DemoProject& project, const UUID& id, const RectF& viewRect, double scale,
                     const FrameComposer& composer, const FrameState& state, double time) {
  if (!usableScale(scale) || !finiteRect(viewRect)) return;
  const auto source = ProjectRedactions::sourceTime(project, time);
  if (!source || !std::isfinite(*source)) return;
  const NormalizedRect r = CanvasOverlayRules::unproject(viewRect, scale, composer, state);
  if (!finiteRect(r)) return;
  for (RedactionTrack& track : project.redactions)
    if (track.id == id) {
      track.adjust(r, *source);
      return;
    }
}

void commitCamera(DemoProject& project, const RectF& viewRect, double scale, Size2 canvas, double time) {
  if (!usableScale(scale) || !finiteRect(viewRect) || canvas.width < 1 || canvas.height < 1) return;
  const double w = static_cast<double>(canvas.width), h = static_cast<double>(canvas.height);
  const double x = std::clamp(viewRect.midX() / scale / w, 0.0, 1.0);
  const double y = std::clamp((viewRect.y + viewRect.height * 0.5) / scale / h, 0.0, 1.0);
  const double size = viewRect.height / scale / std::min(w, h);
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(size)) return;
  project.camera.size = std::clamp(size, kSmallestBubble, kLargestBubble);
  if (project.hasCameraMoves())
    project.upsertCameraMove(PlayheadTime::timelineTime(project, time), UnitPoint2{x, y});
  else
    project.camera.position = UnitPoint2{x, y};
}

void commitLoupe(DemoProject& project, const UUID& id, PointF viewPoint, double scale, const FrameComposer& composer,
                 const FrameState& state) {
  if (!usableScale(scale) || !std::isfinite(viewPoint.x) || !std::isfinite(viewPoint.y)) return;
  const UnitPoint2 p = composer.sourcePoint(PointF{viewPoint.x / scale, viewPoint.y / scale}, state);
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  ItemEdits::editZoom(project, id, [&](ZoomEvent& zoom) {
    zoom.center = UnitPoint2{std::clamp(p.x, 0.0, 1.0), std::clamp(p.y, 0.0, 1.0)};
  });
}

void commitText(DemoProject& project, const UUID& id, PointF viewPoint, double scale, Size2 canvas) {
  if (!usableScale(scale) || canvas.width < 1 || canvas.height < 1) return;
  const double x = viewPoint.x / scale / static_cast<double>(canvas.width);
  const double y = viewPoint.y / scale / static_cast<double>(canvas.height);
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  ItemEdits::editOverlay(
      project, id,
      [&](Overlay& overlay) {
        overlay.position = UnitPoint2{std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)};
      },
      ItemEdits::Ownership::takeOver);
}

void apply(OpenDocument& document, const OverlayPiece& piece, const CanvasOverlayLayout& layout,
           DragPhase phase, const RectF& geometry) {
  if (phase == DragPhase::ended) {
    document.endContinuousEdit();
    return;
  }
  if (phase == DragPhase::began) {
    if (piece.kind == OverlayPiece::Kind::outline && piece.id) {
      document.selection.set(piece.target == OverlayPiece::Target::redaction
                                 ? EditorSelection::redaction(*piece.id)
                                 : EditorSelection::overlay(*piece.id));
    }
    document.beginContinuousEdit();
  }
  if (!layout.composer) return;
  const FrameComposer& composer = *layout.composer;
  const FrameState& state = layout.state;
  const double scale = layout.scale;
  const PointF point{geometry.x, geometry.y};
  document.edit("Edit on Canvas", [&](DemoProject& project) {
    switch (piece.target) {
      case OverlayPiece::Target::crop:
        commitCrop(project, geometry, scale, composer, state);
        break;
      case OverlayPiece::Target::region:
        if (piece.id) commitRegion(project, *piece.id, geometry, scale, composer, state);
        break;
      case OverlayPiece::Target::redaction:
        if (piece.id) commitRedaction(project, *piece.id, geometry, scale, composer, state, layout.time);
        break;
      case OverlayPiece::Target::camera:
        commitCamera(project, geometry, scale, layout.canvas, layout.time);
        break;
      case OverlayPiece::Target::loupe:
        if (piece.id) commitLoupe(project, *piece.id, point, scale, composer, state);
        break;
      case OverlayPiece::Target::text:
        if (piece.id) commitText(project, *piece.id, point, scale, layout.canvas);
        break;
    }
  });
}

}  // namespace vx::CanvasOverlayCommits
