#include "app/Shell/LaunchHeadStart.h"

#include <utility>

#include "app/Shell/XPlatformPlugin.h"
#include "appmodel/ProjectReadAhead.h"
#include "platform/audio/AudioLoading.h"
#include "capture/PermissionCenter.h"
#include "capture/PermissionSurvey.h"
#include "platform/display/CaptureBackend.h"
#include "platform/display/x11/X11Desktop.h"

namespace vx {

namespace {

// The desktop's connection, on which the X server's probes (the screen's, the keystrokes') are
// asked before it is handed over: two connections of their own, set up while Qt's start makes its
// round trips to the same server, held that start up.
LaunchHeadStart::OpenedDesktop openDesktopAndProbe(std::promise<PermissionStatus> screen,
                                                   std::promise<PermissionStatus> keystrokes) {
  LaunchHeadStart::OpenedDesktop desktop = openX11Desktop();
  const PermissionCenter center;
  for (auto [permission, reading] : {std::pair{Permission::screenRecording, &screen},
                                     std::pair{Permission::accessibility, &keystrokes}}) {
    reading->set_value(desktop ? center.status(permission, **desktop) : center.status(permission));
  }
  return desktop;
}

}  // namespace

// A connection opened on one thread and used on another is as safe as xcb itself; each is used on
// the main thread alone once it is handed over. The loader does one load at a time and makes a new
// thread wait for it: every thread is made first, and the libraries are loaded one after the other
// on the starter itself, the sound server's (the microphone's probe) before Qt's X plugin, both
// about done by the time Qt's start asks the loader for its plugin.
LaunchHeadStart::LaunchHeadStart(bool onX11, std::optional<std::filesystem::path> project)
    : projectRead_(project ? std::make_shared<ProjectReadAhead>(std::move(*project)) : nullptr),
      starter_([this, onX11, plugin = onX11 ? XPlatformPlugin::file() : std::nullopt] {
        std::promise<PermissionStatus> microphone;
        PermissionSurvey::Given given;
        given.emplace(Permission::microphone, microphone.get_future());
        // On the portal's road the screen's and the keystrokes' probes ask the portal and the input
        // devices, each on its own.
        if (!onX11 || chooseCaptureBackend() != CaptureBackend::x11) {
          permissions_ = std::make_shared<PermissionSurvey>(PermissionCenter(), std::move(given));
          if (onX11) desktop_ = std::async(std::launch::async, [] { return openX11Desktop(); });
        } else {
          std::promise<PermissionStatus> screen;
          std::promise<PermissionStatus> keystrokes;
          given.emplace(Permission::screenRecording, screen.get_future());
          given.emplace(Permission::accessibility, keystrokes.get_future());
          permissions_ = std::make_shared<PermissionSurvey>(PermissionCenter(), std::move(given));
          desktop_ = std::async(std::launch::async, openDesktopAndProbe, std::move(screen), std::move(keystrokes));
        }
        if (onX11) {
          panel_ = std::make_shared<std::future<OpenedPanel>>(
              std::async(std::launch::async, [] { return PanelWindows::open(std::nullopt); }));
        }
        // The probe would load the module itself; loaded here, the plugin follows it at once.
        (void)AudioLoading::load();
        if (plugin) XPlatformPlugin::load(*plugin);
        microphone.set_value(PermissionCenter().status(Permission::microphone));
      }) {}

LaunchHeadStart::~LaunchHeadStart() { begun(); }

void LaunchHeadStart::begun() {
  if (starter_.joinable()) starter_.join();
}

std::optional<LaunchHeadStart::OpenedDesktop> LaunchHeadStart::takeDesktop() {
  begun();
  if (!desktop_) return std::nullopt;
  OpenedDesktop opened = desktop_->get();
  desktop_.reset();
  return opened;
}

std::function<LaunchHeadStart::OpenedPanel()> LaunchHeadStart::takeBarConnection() {
  begun();
  if (!panel_) return nullptr;
  return [panel = std::exchange(panel_, nullptr)] { return panel->get(); };
}

std::function<std::map<Permission, PermissionStatus>()> LaunchHeadStart::takePermissions() {
  begun();
  if (!permissions_) return nullptr;
  return [survey = std::exchange(permissions_, nullptr)] { return survey->take(); };
}

std::shared_ptr<ProjectReadAhead> LaunchHeadStart::takeProjectRead() {
  return std::exchange(projectRead_, nullptr);
}

}  // namespace vx
