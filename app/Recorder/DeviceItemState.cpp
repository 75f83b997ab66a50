#include "app/Recorder/DeviceItemState.h"

#include <algorithm>
#include <cctype>

#include "app/Recorder/RecorderText.h"
#include "core/Util/ControlCharacters.h"

namespace vx::DeviceItems {

std::optional<PermissionStatus> statusOf(const std::map<Permission, PermissionStatus>& statuses,
                                         Permission permission) {
  const auto found = statuses.find(permission);
  if (found == statuses.end()) return std::nullopt;
  return found->second;
}

DeviceItemState state(const std::string& icon, const std::string& title, bool isOn, Permission permission,
                      std::optional<PermissionStatus> status, bool hasMeter, bool deviceFound) {
  DeviceItemState s;
  s.isOn = isOn;
  s.isBlocked = status && *status != PermissionStatus::granted;
  s.item.icon = icon;
  s.item.title = title;
  s.item.isDimmed = !isOn || s.isBlocked;
  if (isOn && s.isBlocked) s.item.tint = BarTint::warning;
  s.item.help = s.isBlocked ? std::string(displayName(permission)) +
                                  " permission is off"
                            : title;
  s.item.accessibilityState = isOn && !s.isBlocked;
  // The meter shows what the device hears, which an unread permission does not say yet.
  s.showsMeter = isOn && hasMeter && status == PermissionStatus::granted;
  s.tap = !status || status == PermissionStatus::granted ? DeviceItemState::Tap::toggle
          : status == PermissionStatus::notDetermined    ? DeviceItemState::Tap::request
                                                         : DeviceItemState::Tap::openSettings;
  std::string lower = title;
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  s.menuTooltip = "Choose " + lower;
  if (!deviceFound && status != PermissionStatus::granted) {
    s.item.help = "No " + lower + " found";
    s.tap = DeviceItemState::Tap::request;
    s.offersDevices = false;
    s.menuTooltip.clear();
  }
  return s;
}

std::vector<DeviceMenuEntry> menu(const std::vector<DeviceChoice>& devices,
                                  const std::optional<std::string>& selectedID) {
  std::vector<DeviceMenuEntry> entries;
  entries.push_back({"System default", std::nullopt, !selectedID.has_value()});
  for (const DeviceChoice& device : devices) {
    entries.push_back({RecorderText::menuText(plainText(device.name)), device.uniqueID,
                       selectedID == device.uniqueID});
  }
  return entries;
}

}  // namespace vx::DeviceItems
