#include "capture/PermissionCenter.h"

#include "platform/audio/AudioProbe.h"
#include "platform/camera/CameraProbe.h"
#include "platform/display/x11/X11Desktop.h"

namespace vx {
namespace {

PermissionStatus grantedIf(bool probeSucceeded) {
  return probeSucceeded ? PermissionStatus::granted : PermissionStatus::denied;
}

// GNOME Settings panels that show each facility.
std::string_view settingsPanel(Permission permission) {
  switch (permission) {
    case Permission::screenRecording:
      return "privacy";
    case Permission::microphone:
      return "sound";
    case Permission::camera:
      return "camera";
    case Permission::accessibility:
      return "universal-access";
  }
  return "privacy";
}

}  // namespace

PermissionStatus PermissionCenter::status(Permission permission) const {
  switch (permission) {
    case Permission::screenRecording: {
      const auto desktop = openX11Desktop(probes_.displayName);
      return grantedIf(desktop && (*desktop)->canReadScreen());
    }
    case Permission::microphone:
      return grantedIf(AudioProbe::hasMicrophone(probes_.soundServer));
    case Permission::camera:
      return grantedIf(CameraProbe::hasCamera(probes_.deviceFolder));
    case Permission::accessibility: {
      const auto desktop = openX11Desktop(probes_.displayName);
      return grantedIf(desktop && (*desktop)->hasRawInput());
    }
  }
  return PermissionStatus::denied;
}

PermissionStatus PermissionCenter::request(Permission permission) const { return status(permission); }

bool PermissionCenter::deviceFound(Permission permission) const {
  if (permission != Permission::camera) return true;
  return CameraProbe::find(probes_.deviceFolder) != CameraProbe::Finding::none;
}

bool PermissionCenter::canRecord(bool microphone, bool camera) const {
  if (status(Permission::screenRecording) != PermissionStatus::granted) return false;
  if (microphone && status(Permission::microphone) != PermissionStatus::granted) return false;
  if (camera && status(Permission::camera) != PermissionStatus::granted) return false;
  return true;
}

std::expected<void, SettingsLaunchError> PermissionCenter::openSettings(Permission permission) const {
  if (probes_.programSearchPath)
    return SettingsLauncher::open(settingsPanel(permission), *probes_.programSearchPath);
  return SettingsLauncher::open(settingsPanel(permission));
}

}  // namespace vx
