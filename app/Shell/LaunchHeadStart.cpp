#include "app/Shell/LaunchHeadStart.h"

#include <utility>

#include "app/Shell/XPlatformPlugin.h"
#include "appmodel/ProjectReadAhead.h"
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

// The microphone's probe loads the sound server's libraries, and the loader holds its one lock
// through each load: beside Qt's start, Qt's plugins and threads waited for it. Nothing drawn
// first needs it, so the model reads it once the first window is drawn.
constexpr Permission kReadAfterFirstPaint = Permission::microphone;

}  // namespace

// A connection opened on one thread and used on another is as safe as xcb itself; each is used on
// the main thread alone once it is handed over. Qt's X plugin is loaded before the probes start.
LaunchHeadStart::LaunchHeadStart(bool onX11, std::optional<std::filesystem::path> project)
    : projectRead_(project ? std::make_shared<ProjectReadAhead>(std::move(*project)) : nullptr),
      starter_([this, onX11, plugin = onX11 ? XPlatformPlugin::file() : std::nullopt] {
        if (plugin) XPlatformPlugin::load(*plugin);
        // On the portal's road those two ask the portal and the input devices, each on its own.
        if (!onX11 || chooseCaptureBackend() != CaptureBackend::x11) {
          permissions_ = std::make_shared<PermissionSurvey>(PermissionCenter(), PermissionSurvey::Given{},
                                                            std::set{kReadAfterFirstPaint});
          if (!onX11) return;
          desktop_ = std::async(std::launch::async, [] { return openX11Desktop(); });
        } else {
          std::promise<PermissionStatus> screen;
          std::promise<PermissionStatus> keystrokes;
          PermissionSurvey::Given given;
          given.emplace(Permission::screenRecording, screen.get_future());
          given.emplace(Permission::accessibility, keystrokes.get_future());
          permissions_ = std::make_shared<PermissionSurvey>(PermissionCenter(), std::move(given),
                                                            std::set{kReadAfterFirstPaint});
          desktop_ = std::async(std::launch::async, openDesktopAndProbe, std::move(screen), std::move(keystrokes));
        }
        panel_ = std::make_shared<std::future<OpenedPanel>>(
            std::async(std::launch::async, [] { return PanelWindows::open(std::nullopt); }));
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
