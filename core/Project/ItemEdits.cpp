#include "core/Project/ItemEdits.h"

#include <algorithm>

#include "core/Project/ItemResizing.h"

namespace vx::ItemEdits {

namespace {

template <class T>
T* withID(std::vector<T>& items, const UUID& id) {
  const auto found = std::find_if(items.begin(), items.end(), [&](const T& item) { return item.id == id; });
  return found == items.end() ? nullptr : &*found;
}

void own(Overlay& overlay, Ownership ownership) {
  if (ownership == Ownership::takeOver) overlay.isAutomatic = false;
}

}  // namespace

void applyCentreRule(ZoomEvent& zoom) {
  if (zoom.style != ZoomStyle::camera) return;
  const double s = zoom.scale;
  if (!(s > 1)) {
    zoom.center = UnitPoint2::center();
    return;
  }
  const double lo = 0.5 / s;
  const double hi = 1 - 0.5 / s;
  zoom.center.x = std::clamp(zoom.center.x, lo, hi);
  zoom.center.y = std::clamp(zoom.center.y, lo, hi);
}

bool moveZoom(DemoProject& project, const UUID& id, double start) {
  ZoomEvent* zoom = withID(project.zoomEvents, id);
  if (!zoom) return false;
  zoom->start = start;
  zoom->isAutomatic = false;
  std::stable_sort(project.zoomEvents.begin(), project.zoomEvents.end(),
                   [](const ZoomEvent& l, const ZoomEvent& r) { return l.start < r.start; });
  return true;
}

bool resizeZoom(DemoProject& project, const UUID& id, double start, double duration) {
  ZoomEvent* zoom = withID(project.zoomEvents, id);
  if (!zoom) return false;
  ItemResizing::resize(*zoom, start, duration);
  zoom->isAutomatic = false;
  return true;
}

bool editZoom(DemoProject& project, const UUID& id, const std::function<void(ZoomEvent&)>& change) {
  ZoomEvent* zoom = withID(project.zoomEvents, id);
  if (!zoom) return false;
  change(*zoom);
  zoom->isAutomatic = false;
  applyCentreRule(*zoom);
  return true;
}

bool moveOverlay(DemoProject& project, const UUID& id, double start, Ownership ownership) {
  Overlay* overlay = withID(project.overlays, id);
  if (!overlay) return false;
  overlay->start = start;
  own(*overlay, ownership);
  return true;
}

bool resizeOverlay(DemoProject& project, const UUID& id, double start, double duration, Ownership ownership) {
  Overlay* overlay = withID(project.overlays, id);
  if (!overlay) return false;
  overlay->start = start;
  overlay->duration = duration;
  own(*overlay, ownership);
  return true;
}

bool editOverlay(DemoProject& project, const UUID& id, const std::function<void(Overlay&)>& change,
                 Ownership ownership) {
  Overlay* overlay = withID(project.overlays, id);
  if (!overlay) return false;
  change(*overlay);
  own(*overlay, ownership);
  return true;
}

Ownership ownershipOf(const Overlay& overlay) {
  return overlay.kind.isSourceSpace() ? Ownership::keep : Ownership::takeOver;
}

namespace {

// Whether `item` differs from the item of its id in `before` in more than its automatic mark.
template <class T>
bool changedBeyondMark(const std::vector<T>& before, const T& item) {
  const auto found = std::find_if(before.begin(), before.end(), [&](const T& b) { return b.id == item.id; });
  if (found == before.end()) return false;
  T unmarked = item;
  unmarked.isAutomatic = found->isAutomatic;
  return unmarked != *found;
}

}  // namespace

void adoptReplacedItems(const DemoProject& before, DemoProject& after) {
  for (ZoomEvent& zoom : after.zoomEvents) {
    if (!changedBeyondMark(before.zoomEvents, zoom)) continue;
    zoom.isAutomatic = false;
    applyCentreRule(zoom);
  }
  std::stable_sort(after.zoomEvents.begin(), after.zoomEvents.end(),
                   [](const ZoomEvent& l, const ZoomEvent& r) { return l.start < r.start; });
  for (Overlay& overlay : after.overlays) {
    if (changedBeyondMark(before.overlays, overlay)) own(overlay, ownershipOf(overlay));
  }
}

bool moveCaption(DemoProject& project, const UUID& id, double start) {
  CaptionCue* cue = withID(project.captions.cues.mutate(), id);
  if (!cue) return false;
  ItemResizing::move(*cue, start);
  return true;
}

bool resizeCaption(DemoProject& project, const UUID& id, double start, double duration) {
  CaptionCue* cue = withID(project.captions.cues.mutate(), id);
  if (!cue) return false;
  cue->start = start;
  cue->duration = duration;
  return true;
}

}  // namespace vx::ItemEdits
