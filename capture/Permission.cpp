#include "capture/Permission.h"

namespace vx::PermissionText {
namespace {

constexpr std::string_view settingsPrefix = "x-apple.systempreferences:com.apple.preference.security?";

}  // namespace

std::string_view title(Permission permission) {
  // What a recording needs on Linux, named as the documents name it: the screen comes from the
  // X display or the desktop portal, clicks and keys from the display or the input devices.
  switch (permission) {
    case Permission::screenRecording:
      return "Screen";
    case Permission::accessibility:
      return "Clicks and keys";
    case Permission::microphone:
    case Permission::camera:
      break;
  }
  return displayName(permission);
}

std::string_view reason(Permission permission) {
  switch (permission) {
    case Permission::screenRecording:
      return "To record your screen, from the X display or the desktop portal.";
    case Permission::microphone:
      return "To record your voice through the sound server.";
    case Permission::camera:
      return "To record the camera bubble.";
    case Permission::accessibility:
      return "To record clicks and keys, from the display or the input group.";
  }
  return {};
}

bool isOptional(Permission permission) { return permission != Permission::screenRecording; }

std::string settingsURL(Permission permission) {
  std::string_view pane;
  switch (permission) {
    case Permission::screenRecording:
      pane = "Privacy_ScreenCapture";
      break;
    case Permission::microphone:
      pane = "Privacy_Microphone";
      break;
    case Permission::camera:
      pane = "Privacy_Camera";
      break;
    case Permission::accessibility:
      pane = "Privacy_Accessibility";
      break;
  }
  return std::string(settingsPrefix) + std::string(pane);
}

}  // namespace vx::PermissionText
