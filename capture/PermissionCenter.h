#pragma once
// The state of each permission, read from the system whenever asked. An X11 session asks nobody's
// consent (a Wayland session asks in the portal's dialog when recording starts), so each state is
// what a probe of the facility finds: the screen can be read, the sound
// server offers a microphone, a camera opens, raw key events can be observed. Nothing is granted
// without its probe succeeding, and nothing is remembered between calls.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "capture/Permission.h"
#include "platform/display/CaptureBackend.h"
#include "platform/display/portal/ScreenCastPortal.h"
#include "platform/system/SettingsLauncher.h"

namespace vx {

class Desktop;

class PermissionCenter {
 public:
  // Where the probes look; the defaults are the session's own.
  struct Probes {
    // Absent: $DISPLAY; without it (a Wayland-only session) screen recording and keystrokes are denied.
    std::optional<std::string> displayName{};
    // Absent: libpulse's default, $PULSE_SERVER and then the user's own server.
    std::optional<std::string> soundServer{};
    // Cameras are its video* devices.
    std::filesystem::path deviceFolder = "/dev";
    // What PATH-style list the settings application is looked up along; absent: $PATH.
    std::optional<std::string> programSearchPath{};
    // Absent: as the session says (CaptureBackend.h). On the portal's road screen recording is the
    // ScreenCast portal's presence, and keystrokes need readable input devices.
    std::optional<CaptureBackend> backend{};
    // The portal's session bus; absent: the environment's.
    std::optional<std::string> portalBus{};
    std::filesystem::path inputFolder = "/dev/input";
  };

  PermissionCenter() = default;
  explicit PermissionCenter(Probes probes) : probes_(std::move(probes)) {}

  // Granted or denied, never notDetermined: there is no prompt that could still be answered. Blocks
  // for at most the sound server's time-out.
  PermissionStatus status(Permission permission) const;
  // The same reading, the X server's probes (the screen's and the keystrokes' on the X11 road) asked
  // on `desktop`, a connection already open to the probes' display, instead of one of their own.
  PermissionStatus status(Permission permission, Desktop& desktop) const;
  // There is nothing to ask, so this probes again and answers as `status` does.
  PermissionStatus request(Permission permission) const;
  // Whether the permission's device is there at all, opened or not: false only where the probe
  // finds no camera, whose permission then has nothing to allow.
  bool deviceFound(Permission permission) const;
  // Screen recording is granted and each requested medium's probe succeeds.
  bool canRecord(bool microphone, bool camera) const;

  // The desktop portal's versions on the portal's road; absent on X11 or when no portal answers.
  std::optional<PortalVersions> portal() const;
  // Why a denied permission is denied where the row's usual words would mislead; absent otherwise.
  std::optional<std::string> deniedReason(Permission permission) const;

  // Opens the desktop's settings where the permission's device can be looked at.
  std::expected<void, SettingsLaunchError> openSettings(Permission permission) const;

 private:
  // `open`: the desktop the X server's probes ask; null, a connection of their own.
  PermissionStatus read(Permission permission, Desktop* open) const;

  Probes probes_;
};

}  // namespace vx
