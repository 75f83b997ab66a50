#include "capture/Permission.h"

namespace vx::PermissionText {
namespace {

constexpr std::string_view settingsPrefix = "x-apple.systempreferences:com.apple.preference.security?";

}  // namespace

std::string_view title(Permission permission) { return displayName(permission); }

std::string_view reason(Permission permission) {
  switch (permission) {
    case Permission::screenRecording:
      return "To capture your screen, windows and system audio.";
    case Permission::microphone:
      return "To record your voice alongside the screen.";
    case Permission::camera:
      return "To record the camera bubble.";
    case Permission::accessibility:
      return "To capture keyboard shortcuts for on-screen keycaps.";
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
