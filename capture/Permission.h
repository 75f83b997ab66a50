#pragma once
// The permissions a recording may need, with their texts for people and their settings links.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class Permission { screenRecording, microphone, camera, accessibility };

enum class PermissionStatus { granted, denied, notDetermined };

namespace PermissionText {

// The permission lists' words for what a recording needs here. The stored and reported names stay
// the table's ("screenRecording", "accessibility").
std::string_view title(Permission permission);
std::string_view reason(Permission permission);
// Only screen recording is required.
bool isOptional(Permission permission);
// The settings link, kept as the data it is: the privacy prefix followed directly by the pane
// ("...security?Privacy_Camera").
std::string settingsURL(Permission permission);

}  // namespace PermissionText

template <>
struct EnumTable<Permission> {
  static constexpr std::string_view typeName = "Permission";
  static constexpr std::array cases = {
      EnumCase{Permission::screenRecording, "screenRecording", "Screen Recording"},
      EnumCase{Permission::microphone, "microphone", "Microphone"},
      EnumCase{Permission::camera, "camera", "Camera"},
      EnumCase{Permission::accessibility, "accessibility", "Accessibility"},
  };
};

template <>
struct EnumTable<PermissionStatus> {
  static constexpr std::string_view typeName = "PermissionStatus";
  static constexpr std::array cases = {
      EnumCase{PermissionStatus::granted, "granted", "Granted"},
      EnumCase{PermissionStatus::denied, "denied", "Denied"},
      EnumCase{PermissionStatus::notDetermined, "notDetermined", "Not Determined"},
  };
};

}  // namespace vx
