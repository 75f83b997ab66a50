#pragma once
// A capture device's switch on the recorder bar (camera, microphone): how its bar item looks for
// the device's state and permission, what a click does, and the entries of its device menu.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Recorder/BarItemState.h"
#include "capture/Permission.h"

namespace vx {

struct DeviceChoice {
  std::string uniqueID;
  std::string name;
};

struct DeviceMenuEntry {
  // As the menu shows it: plain, "&" doubled.
  std::string label;
  // Absent for "System default".
  std::optional<std::string> uniqueID;
  bool isChecked = false;

  bool operator==(const DeviceMenuEntry&) const = default;
};

struct DeviceItemState {
  enum class Tap {
    // Granted: switch the device on or off.
    toggle,
    // Never asked: ask, then switch an off device on when granted.
    request,
    // Refused: open the desktop's settings.
    openSettings,
  };

  BarItemState item;
  bool isOn = false;
  bool isBlocked = false;
  // A level meter under the item.
  bool showsMeter = false;
  Tap tap = Tap::toggle;
  // "Choose mic".
  std::string menuTooltip;
  // The chevron and its menu of devices; none where there is no device to choose.
  bool offersDevices = true;

  bool operator==(const DeviceItemState&) const = default;
};

namespace DeviceItems {

// `status` absent: not read yet (a launch reads the microphone's once the bar is drawn), shown as
// the switch stands, without a meter, and a click switches it. Without a device found ("No camera
// found") there is no permission to speak of: a click probes again, and no device is offered.
DeviceItemState state(const std::string& icon, const std::string& title, bool isOn, Permission permission,
                      std::optional<PermissionStatus> status, bool hasMeter, bool deviceFound = true);
// The status recorded for `permission`, if any.
std::optional<PermissionStatus> statusOf(const std::map<Permission, PermissionStatus>& statuses,
                                         Permission permission);
// "System default", then one entry per device in order; the entry whose id is `selectedID` checked
// (a stored id that matches no device checks nothing).
std::vector<DeviceMenuEntry> menu(const std::vector<DeviceChoice>& devices,
                                  const std::optional<std::string>& selectedID);

}  // namespace DeviceItems
}  // namespace vx

namespace vx::DeviceItems {
// After a permission request was answered: whether the device is switched on (it was off and the
// permission is now granted). A device already on stays as it is.
inline bool togglesAfterRequest(bool wasOn, std::optional<PermissionStatus> answered) {
  return !wasOn && answered == PermissionStatus::granted;
}
}  // namespace vx::DeviceItems
