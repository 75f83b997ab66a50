#include "app/Timeline/LaneMenus.h"

#include <algorithm>

#include "app/Model/PlayheadTime.h"
#include "app/Timeline/LaneReducers.h"
#include "app/Timeline/TimelineLabels.h"
#include "core/Director/CameraDirector/CameraLane.h"
#include "core/Project/DemoProject.h"
#include "core/Util/EnumTable.h"

namespace vx::LaneMenus {

namespace {

namespace A = TimelineActionKinds;

MenuEntry entry(std::string title, TimelineAction action, bool enabled = true, bool destructive = false) {
  MenuEntry e;
  e.title = std::move(title);
  e.action = std::move(action);
  e.enabled = enabled;
  e.destructive = destructive;
  return e;
}

const VideoClip* clipWithID(const DemoProject* project, const UUID& id) {
  if (!project) return nullptr;
  for (const VideoClip& clip : project->timeline.clips) {
    if (clip.id == id) return &clip;
  }
  return nullptr;
}

std::vector<MenuEntry> clipMenu(const VideoClip& clip) {
  std::vector<MenuEntry> items;
  items.push_back(entry(clip.isMuted ? "Unmute" : "Mute this clip", A::MuteClip{clip.id, !clip.isMuted}));
  MenuEntry speed;
  speed.title = "Speed";
  for (double s : LaneReducers::kClipSpeeds)
    speed.submenu.push_back(entry(TimelineLabels::speedItem(s), A::SetClipSpeed{clip.id, s}));
  items.push_back(std::move(speed));
  items.push_back(MenuEntry::separator());
  items.push_back(entry("Delete this clip", A::DeleteClip{clip.id, {clip.start, std::max(clip.duration, 0.0)}},
                        true, true));
  return items;
}

std::vector<MenuEntry> shotMenu(const CameraShot& shot, const DemoProject& project, double playhead,
                                bool directing) {
  std::vector<MenuEntry> items;
  for (SceneLayout scene : allCases<SceneLayout>())
    items.push_back(entry(std::string(TimelineLabels::shotTitle(scene)), A::SetShotScene{shot, scene}));
  items.push_back(MenuEntry::separator());
  const double at = PlayheadTime::timelineTime(project, playhead);
  items.push_back(entry("Split shot at playhead", A::SplitShot{}, shot.start <= at && at < shot.end));
  if (shot.cueID) items.push_back(entry("Remove cut", A::RemoveCut{*shot.cueID}));
  items.push_back(MenuEntry::separator());
  items.push_back(entry("Direct camera", A::DirectCamera{}, !directing));
  const bool anyAutomatic = std::any_of(project.layoutCues.begin(), project.layoutCues.end(),
                                        [](const LayoutCue& c) { return c.isAutomatic; });
  items.push_back(entry("Clear director shots", A::ClearDirectorShots{}, anyAutomatic));
  return items;
}

std::vector<MenuEntry> markerMenu(const UUID& move) {
  std::vector<MenuEntry> items;
  for (CameraPlacement placement : allCases<CameraPlacement>())
    items.push_back(entry(std::string(displayName(placement)), A::SetMovePlacement{move, placement}));
  items.push_back(MenuEntry::separator());
  items.push_back(entry("Remove camera move", A::RemoveMove{move}));
  return items;
}

const Overlay* overlayWithID(const DemoProject* project, const UUID& id) {
  if (!project) return nullptr;
  for (const Overlay& o : project->overlays) {
    if (o.id == id) return &o;
  }
  return nullptr;
}

}  // namespace

std::optional<CameraShot> shot(const DemoProject* project, const UUID& shotID) {
  if (!project) return std::nullopt;
  for (const CameraShot& s : CameraLane::cameraShots(*project)) {
    if (s.id() == shotID) return s;
  }
  return std::nullopt;
}

std::vector<MenuEntry> menu(const LaneModel& lanes, const LaneHit& hit, const DemoProject* project,
                            double playhead) {
  const LaneItem& item = LaneModels::itemAt(lanes, hit);
  switch (item.kind) {
    case ItemKind::clip:
      if (const VideoClip* clip = clipWithID(project, item.id)) return clipMenu(*clip);
      return {};
    case ItemKind::shot:
      if (const auto s = shot(project, item.id)) return shotMenu(*s, *project, playhead, lanes.isDirecting);
      return {};
    case ItemKind::marker:
      return markerMenu(item.id);
    case ItemKind::zoom:
      return {entry("Delete zoom", A::DeleteZoom{item.id}, true, true)};
    case ItemKind::overlay:
      return {entry("Delete", A::DeleteOverlay{item.id}, true, true)};
    case ItemKind::region:
      if (const Overlay* o = overlayWithID(project, item.id))
        return {entry(TimelineLabels::regionDeleteItem(o->kind), A::DeleteRegion{item.id}, true, true)};
      return {};
    default:
      return {};
  }
}

std::vector<MenuEntry> addZoomMenu() {
  std::vector<MenuEntry> items;
  for (ZoomKind kind : pickableZoomKinds) {
    MenuEntry e = entry(TimelineLabels::zoomMenuItem(kind), A::AddZoom{kind});
    e.symbol = std::string(symbol(kind));
    items.push_back(std::move(e));
  }
  items.push_back(MenuEntry::separator());
  MenuEntry automatic = entry(std::string(TimelineLabels::kAutoZoom), A::AutoZoom{});
  automatic.symbol = std::string(symbol(ZoomKind::automatic));
  items.push_back(std::move(automatic));
  return items;
}

ShotPicker shotPicker(const CameraShot& s) {
  ShotPicker picker;
  picker.reason = s.reason;
  for (SceneLayout scene : allCases<SceneLayout>()) {
    picker.rows.push_back({std::string(TimelineLabels::shotTitle(scene)), std::string(symbol(scene)),
                           scene == s.scene, A::PickShotScene{s, scene}});
  }
  return picker;
}

ItemClick click(const LaneModel& lanes, const LaneHit& hit, const DemoProject* project) {
  return click(LaneModels::itemAt(lanes, hit), project);
}

ItemClick click(const LaneItem& item, const DemoProject* project) {
  switch (item.kind) {
    case ItemKind::clip:
    case ItemKind::trimHandle:
      return {A::Select{EditorSelection::clip(item.id), std::nullopt}, std::nullopt};
    case ItemKind::shot:
      return {std::nullopt, item.id};
    case ItemKind::marker: {
      if (!project) return {};
      const auto found = std::find_if(project->cameraMoves.begin(), project->cameraMoves.end(),
                                      [&](const CameraMove& m) { return m.id == item.id; });
      if (found == project->cameraMoves.end()) return {};
      return {A::SeekTimeline{found->time}, std::nullopt};
    }
    case ItemKind::zoom:
      return {A::Select{EditorSelection::zoom(item.id), std::nullopt}, std::nullopt};
    case ItemKind::overlay:
      return {A::Select{EditorSelection::overlay(item.id), std::nullopt}, std::nullopt};
    case ItemKind::region:
      return {A::SelectRegion{item.id, item.span.start, item.span.duration}, std::nullopt};
    case ItemKind::caption:
      return {A::Select{EditorSelection::captions(), std::nullopt}, std::nullopt};
    case ItemKind::audioClip:
    case ItemKind::fixedAudio:
      return {A::Select{EditorSelection::audio(), std::nullopt}, std::nullopt};
    case ItemKind::redactionBar:
      return {A::Select{EditorSelection::redaction(item.id),
                        item.span.start + std::min(item.span.duration * 0.5, 0.1)},
              std::nullopt};
    default:
      return {};
  }
}

}  // namespace vx::LaneMenus
