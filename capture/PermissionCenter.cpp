#include "capture/PermissionCenter.h"

#include "platform/audio/AudioProbe.h"
#include "platform/camera/CameraProbe.h"
#include "platform/display/portal/InputDeviceAccess.h"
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

PermissionStatus PermissionCenter::status(Permission permission) const { return read(permission, nullptr); }

PermissionStatus PermissionCenter::status(Permission permission, Desktop& desktop) const {
  return read(permission, &desktop);
}

PermissionStatus PermissionCenter::read(Permission permission, Desktop* open) const {
  if (probes_.backend.value_or(chooseCaptureBackend()) == CaptureBackend::portal) {
    if (permission == Permission::screenRecording) return grantedIf(portal().has_value());
    if (permission == Permission::accessibility) return grantedIf(InputDeviceAccess::anyReadable(probes_.inputFolder));
  }
  switch (permission) {
    case Permission::screenRecording: {
      if (open != nullptr) return grantedIf(open->canReadScreen());
      const auto desktop = openX11Desktop(probes_.displayName);
      return grantedIf(desktop && (*desktop)->canReadScreen());
    }
    case Permission::microphone:
      return grantedIf(AudioProbe::hasMicrophone(probes_.soundServer));
    case Permission::camera:
      return grantedIf(CameraProbe::hasCamera(probes_.deviceFolder));
    case Permission::accessibility: {
      if (open != nullptr) return grantedIf(open->hasRawInput());
      const auto desktop = openX11Desktop(probes_.displayName);
      return grantedIf(desktop && (*desktop)->hasRawInput());
    }
  }
  return PermissionStatus::denied;
}

PermissionStatus PermissionCenter::request(Permission permission) const { return status(permission); }

std::optional<PortalVersions> PermissionCenter::portal() const {
  if (probes_.backend.value_or(chooseCaptureBackend()) != CaptureBackend::portal) return std::nullopt;
  auto versions = ScreenCastPortal::probe(probes_.portalBus);
  if (!versions || versions->screenCast == 0) return std::nullopt;
  return *versions;
}

std::optional<std::string> PermissionCenter::deniedReason(Permission permission) const {
  if (probes_.backend.value_or(chooseCaptureBackend()) != CaptureBackend::portal) return std::nullopt;
  if (status(permission) == PermissionStatus::granted) return std::nullopt;
  if (permission == Permission::accessibility) return std::string(InputDeviceAccess::deniedReason);
  if (permission == Permission::screenRecording) return PortalError::portalMissing().message();
  return std::nullopt;
}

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
