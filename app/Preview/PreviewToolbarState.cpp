#include "app/Preview/PreviewToolbarState.h"

#include "app/Model/PlayheadTime.h"
#include "core/Project/DemoProject.h"

namespace vx {

namespace {

std::string zoomEntryTitle(ZoomKind kind) {
  switch (kind) {
    case ZoomKind::manual: return "Manual zoom";
    case ZoomKind::follow: return "Follow zoom";
    case ZoomKind::loupe: return "Glass Loupe";
    case ZoomKind::automatic: break;
  }
  return "Auto zoom";
}

std::string zoomEntrySymbol(ZoomKind kind) {
  switch (kind) {
    case ZoomKind::manual: return "plus.magnifyingglass";
    case ZoomKind::follow: return "cursorarrow.motionlines";
    case ZoomKind::loupe: return "magnifyingglass.circle";
    case ZoomKind::automatic: break;
  }
  return "wand.and.stars";
}

PreviewToolbarEntry layoutEntry(SceneLayout layout, std::string title, std::string symbol) {
  PreviewToolbarEntry entry;
  entry.action = PreviewToolbarEntry::Action::layoutCue;
  entry.title = std::move(title);
  entry.symbol = std::move(symbol);
  entry.layout = layout;
  return entry;
}

}  // namespace

std::vector<PreviewToolbarItem> previewToolbarItems(const DemoProject* project, bool editingCrop) {
  std::vector<PreviewToolbarItem> items;

  PreviewToolbarItem zoom;
  zoom.kind = PreviewToolbarItem::Kind::zoomMenu;
  zoom.symbol = "plus.magnifyingglass";
  zoom.help = "Add a zoom or a Glass Loupe at the playhead";
  zoom.accessible = "Add zoom";
  for (ZoomKind kind : pickableZoomKinds) {
    PreviewToolbarEntry entry;
    entry.action = PreviewToolbarEntry::Action::addZoom;
    entry.title = zoomEntryTitle(kind);
    entry.symbol = zoomEntrySymbol(kind);
    entry.zoom = kind;
    zoom.menu.push_back(entry);
  }
  zoom.menu.push_back(PreviewToolbarEntry{});
  PreviewToolbarEntry automatic;
  automatic.action = PreviewToolbarEntry::Action::autoZoom;
  automatic.title = "Auto zoom from clicks";
  automatic.symbol = "wand.and.stars";
  zoom.menu.push_back(automatic);
  items.push_back(std::move(zoom));

  if (project && project->cameraAsset) {
    PreviewToolbarItem camera;
    camera.kind = PreviewToolbarItem::Kind::cameraMenu;
    camera.symbol = "rectangle.inset.bottomright.filled";
    camera.help = "Change the camera layout from here on";
    camera.accessible = "Camera layout";
    camera.menu = {layoutEntry(SceneLayout::screenOnly, "Screen only", "rectangle"),
                   layoutEntry(SceneLayout::overlay, "Camera overlay", "rectangle.inset.bottomright.filled"),
                   layoutEntry(SceneLayout::split, "Split screen", "rectangle.split.2x1"),
                   layoutEntry(SceneLayout::cameraOnly, "Camera only", "person.crop.rectangle")};
    items.push_back(std::move(camera));
  }

  PreviewToolbarItem blur;
  blur.kind = PreviewToolbarItem::Kind::blurMask;
  blur.symbol = "drop.fill";
  blur.help = "Add a blur mask";
  blur.accessible = "Add blur mask";
  items.push_back(std::move(blur));

  PreviewToolbarItem crop;
  crop.kind = PreviewToolbarItem::Kind::crop;
  crop.symbol = "crop";
  crop.help = "Crop the recording";
  crop.isOn = editingCrop;
  items.push_back(std::move(crop));
  return items;
}

double previewToolbarActionTime(const DemoProject* project, double time) {
  return project ? PlayheadTime::timelineTime(*project, time) : 0;
}

}  // namespace vx
