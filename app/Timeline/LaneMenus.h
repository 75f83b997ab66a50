#pragma once
// The timeline's menus and clicks as values: each lane item's context menu (titles, enabled
// states, the action of each entry), the header's add-zoom menu, the shot picker's rows, and
// what a click on an item does.

#include <optional>
#include <string>
#include <vector>

#include "app/Timeline/LaneModel.h"
#include "app/Timeline/TimelineAction.h"

namespace vx {

struct DemoProject;

struct MenuEntry {
  std::string title;
  std::optional<TimelineAction> action;
  std::string symbol;  // empty: none
  bool enabled = true;
  bool destructive = false;
  bool isSeparator = false;
  std::vector<MenuEntry> submenu;

  static MenuEntry separator() {
    MenuEntry e;
    e.isSeparator = true;
    return e;
  }
};

struct ShotPickerRow {
  std::string title;
  std::string symbol;
  bool isCurrent = false;
  TimelineAction action;
};

struct ShotPicker {
  static constexpr double kWidth = 190;
  std::optional<std::string> reason;
  std::vector<ShotPickerRow> rows;
};

// What a click (a press that never passed its threshold) on an item does.
struct ItemClick {
  std::optional<TimelineAction> action;
  std::optional<UUID> opensShotPicker;
};

namespace LaneMenus {

// The context menu of the item hit; empty for items without one. `playhead` is the preview's time.
std::vector<MenuEntry> menu(const LaneModel& lanes, const LaneHit& hit, const DemoProject* project,
                            double playhead);
std::vector<MenuEntry> addZoomMenu();
// The shot `shotID` of the document, as the picker and the menus act on it.
std::optional<CameraShot> shot(const DemoProject* project, const UUID& shotID);
ShotPicker shotPicker(const CameraShot& shot);
ItemClick click(const LaneModel& lanes, const LaneHit& hit, const DemoProject* project);
ItemClick click(const LaneItem& item, const DemoProject* project);

}  // namespace LaneMenus

}  // namespace vx
