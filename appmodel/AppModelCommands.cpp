// The editing commands several places of the editor share: layout cues, zooms, automatic zooms,
// privacy regions, deleting the selection, and Auto Polish and captions run by the model.
#include <algorithm>
#include <string>
#include <vector>

#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "core/Director/SmartDirector.h"
#include "core/Project/AddedSpan.h"
#include "core/Project/TranscriptEditing.h"

namespace vx {

namespace {

// Cues this close to a new cue's time are replaced by it.
constexpr double kCueReplaceDistance = 0.05;
// Between a new zoom and those beside it.
constexpr double kZoomGap = 0.05;
// No zoom starts closer than this to the end of the timeline.
constexpr double kZoomEndMargin = 0.3;
constexpr double kMinimumRegionDuration = 1;
constexpr double kBlurRadius = 20;
constexpr NormalizedRect kRegionRect{0.34, 0.42, 0.32, 0.16};
// Caption cues made from the transcript.
constexpr std::int64_t kCaptionCharacters = 42;
constexpr double kCaptionPauseBreak = 0.7;

struct ZoomDefaults {
  double duration;
  double rampIn;
  double rampOut;
  double scale;
  bool clampsCenter;
  double motionBlur;
  bool followsCursor;
  ZoomStyle style;
};

ZoomDefaults zoomDefaults(ZoomKind kind) {
  switch (kind) {
    case ZoomKind::follow:
      return {3.2, 0.65, 0.55, 1.8, true, 0.6, true, ZoomStyle::camera};
    case ZoomKind::loupe:
      return {2.6, 0.45, 0.4, 2.2, false, 0, true, ZoomStyle::loupe};
    case ZoomKind::manual:
    case ZoomKind::automatic:
      break;
  }
  return {2.2, 0.65, 0.55, 1.6, true, 0.6, false, ZoomStyle::camera};
}

// Keeps the zoomed view inside the picture: the centre stays half the visible share from each edge.
UnitPoint2 heldInView(UnitPoint2 point, double scale) {
  const double margin = 1 / (2 * scale);
  return {std::clamp(point.x, margin, 1 - margin), std::clamp(point.y, margin, 1 - margin)};
}

DemoMode zoomMode(DemoMode mode) { return mode == DemoMode::plain ? DemoMode::desktopApp : mode; }

}  // namespace

void AppModel::addLayoutCue(SceneLayout scene, double at) {
  document_->edit("Add Layout Cue", [&](DemoProject& document) {
    std::erase_if(document.layoutCues,
                  [&](const LayoutCue& cue) { return std::abs(cue.time - at) < kCueReplaceDistance; });
    document.layoutCues.push_back(LayoutCue(UUID::random(), std::max(at, 0.0), scene, false, std::nullopt));
    std::stable_sort(document.layoutCues.begin(), document.layoutCues.end(),
                     [](const LayoutCue& a, const LayoutCue& b) { return a.time < b.time; });
  });
}

std::optional<UUID> AppModel::addZoom(ZoomKind kind, double at) {
  if (!document_->project.get()) return std::nullopt;
  if (kind == ZoomKind::automatic) {
    (void)runAutoZoom();
    return std::nullopt;
  }
  const DemoProject& current = *document_->project.get();
  // A new zoom goes where no zoom is: the first free stretch from the playhead on that holds its
  // ramps, so that it never lies over another.
  std::vector<AddedSpan> taken;
  for (const ZoomEvent& zoom : current.zoomEvents) taken.push_back(AddedSpan{zoom.start, zoom.duration});
  const ZoomDefaults d = zoomDefaults(kind);
  const std::optional<AddedSpan> placed =
      AddedSpan::inFreeStretch(at, d.duration, d.rampIn + d.rampOut, current.duration(), taken, kZoomGap,
                               current.duration() - kZoomEndMargin);
  if (!placed) return std::nullopt;
  const AddedSpan span = *placed;

  const double sourceTime = current.timeline.sourceTime(span.start).value_or(span.start);
  const UnitPoint2 pointer = current.metadata.cursorPosition(sourceTime).value_or(UnitPoint2::center());
  const UUID id = UUID::random();
  const ZoomEvent zoom(id, span.start, span.duration, d.rampIn, d.rampOut,
                       d.clampsCenter ? heldInView(pointer, d.scale) : pointer, d.scale, Easing::smooth,
                       d.motionBlur, false, d.followsCursor, d.style, ZoomEvent::defaultLoupeSize,
                       std::nullopt);
  document_->edit("Add Zoom", [&](DemoProject& document) {
    document.zoomEvents.push_back(zoom);
    std::stable_sort(document.zoomEvents.begin(), document.zoomEvents.end(),
                     [](const ZoomEvent& a, const ZoomEvent& b) { return a.start < b.start; });
  });
  document_->selection.set(EditorSelection::zoom(id));
  return id;
}

std::int64_t AppModel::runAutoZoom() {
  if (!document_->project.get()) return 0;
  const SmartDirector director{DirectorSettings::defaults(), zoomMode(document_->project->value().mode)};
  std::int64_t added = 0;
  document_->edit("Auto Zoom", [&](DemoProject& document) { added = director.autoZoom(document); });
  return added;
}

void AppModel::addPrivacyRegion(bool blur, double at) {
  if (!document_->project.get()) return;
  const UUID id = UUID::random();
  const AddedSpan span =
      AddedSpan::reachingEnd(at, document_->project->value().duration(), kMinimumRegionDuration);
  const Overlay region(
      id, blur ? OverlayKind::blur(kRegionRect, kBlurRadius) : OverlayKind::highlight(kRegionRect),
      span.start, span.duration, UnitPoint2{0.5, 0.82}, 0.045, RGBAColor::white(), RGBAColor{0, 0, 0, 0.55},
      OverlayAnimation::none, OverlayAnimation::none, 0.35, false);
  document_->edit("Add Privacy Region", [&](DemoProject& document) { document.overlays.push_back(region); });
  document_->selection.set(EditorSelection::overlay(id));
}

void AppModel::deleteSelection(const UUID& id) {
  if (!document_->project.get()) return;
  const auto& overlays = document_->project->value().overlays;
  const auto found =
      std::find_if(overlays.begin(), overlays.end(), [&](const Overlay& o) { return o.id == id; });
  if (found == overlays.end()) return;
  const std::string label = "Delete " + std::string(found->kind.displayName());
  document_->edit(label, [&](DemoProject& document) {
    std::erase_if(document.overlays, [&](const Overlay& o) { return o.id == id; });
  });
  if (document_->selection.get() == EditorSelection::overlay(id))
    document_->selection.set(EditorSelection::none());
}

bool AppModel::deleteSelected() {
  if (!document_->project.get()) return false;
  const EditorSelection selected = document_->selection.get();
  if (!selected.id()) return false;
  const UUID id = *selected.id();
  const DemoProject& current = *document_->project.get();
  const auto has = [&](const auto& items) {
    return std::any_of(items.begin(), items.end(), [&](const auto& item) { return item.id == id; });
  };
  // Deletes the selected item of `items` as one edit; whether there was one.
  const auto removeSelected = [&](std::string_view label, auto DemoProject::*items) {
    if (!has(current.*items)) return false;
    document_->edit(label, [&](DemoProject& document) {
      std::erase_if(document.*items, [&](const auto& item) { return item.id == id; });
    });
    document_->selection.set(EditorSelection::none());
    return true;
  };
  switch (selected.kind()) {
    case EditorSelection::Kind::zoom:
      return removeSelected("Delete Zoom", &DemoProject::zoomEvents);
    case EditorSelection::Kind::redaction:
      return removeSelected("Delete Redaction", &DemoProject::redactions);
    case EditorSelection::Kind::overlay:
      if (!has(current.overlays)) return false;
      deleteSelection(id);
      return true;
    default:
      return false;
  }
}

void AppModel::runAutoPolish(const DirectorSettings& settings) {
  if (!document_->project.get()) return;
  const SmartDirector director{settings, document_->project->value().mode};
  DirectorReport report;
  document_->edit("Auto Polish", [&](DemoProject& document) { report = director.polish(document); });
  lastReport.set(report);
}

void AppModel::captionsFromTranscript() {
  document_->edit("Captions from Transcript", [&](DemoProject& document) {
    std::vector<CaptionCue> cues =
        TranscriptEditing::captionCuesFromTranscript(document, kCaptionCharacters, kCaptionPauseBreak);
    document.captions.isEnabled = !cues.empty();
    document.captions.cues = std::move(cues);
  });
}

}  // namespace vx
