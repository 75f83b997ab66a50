#pragma once
// What a launch asks of the X server and of the system while Qt starts, each on a thread of its
// own: the desktop's connection, the recorder bar's connection and the permission probes. Their
// waits (a connection's set-up, the probes' servers) then overlap the toolkit's start instead of
// following it on the main thread; each is handed over once, to the one that would have asked.

#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "capture/Permission.h"
#include "platform/display/Desktop.h"
#include "platform/display/DesktopError.h"
#include "platform/display/PanelWindows.h"

namespace vx {

class PermissionSurvey;
class ProjectReadAhead;

class LaunchHeadStart {
 public:
  using OpenedDesktop = std::expected<std::unique_ptr<Desktop>, DesktopError>;
  using OpenedPanel = std::expected<PanelWindows, DesktopError>;

  // `onX11`: the application shows its windows on the X server, where the two connections are
  // opened too; the probes are asked in any case. `project`: the project the launch opens, read
  // beside Qt's start and the window's making.
  LaunchHeadStart(bool onX11, std::optional<std::filesystem::path> project);
  ~LaunchHeadStart();
  LaunchHeadStart(const LaunchHeadStart&) = delete;
  LaunchHeadStart& operator=(const LaunchHeadStart&) = delete;

  // The desktop's connection as openX11Desktop() opens it; absent once taken, or off X11.
  std::optional<OpenedDesktop> takeDesktop();
  // What the recorder bar's first showing calls for its connection; empty once taken, or off X11.
  std::function<OpenedPanel()> takeBarConnection();
  // The permissions' first reading, to be called once; empty once taken. It leaves out the
  // microphone's (PermissionReadings::readDeferredPermissions reads it).
  std::function<std::map<Permission, PermissionStatus>()> takePermissions();
  // The read of the launch's project; null once taken, or when there is none.
  std::shared_ptr<ProjectReadAhead> takeProjectRead();

 private:
  // Waits until the starter has begun every request.
  void begun();

  std::optional<std::future<OpenedDesktop>> desktop_;
  std::shared_ptr<std::future<OpenedPanel>> panel_;
  std::shared_ptr<PermissionSurvey> permissions_;
  // Started before the starter: a thread made while another loads a library waits for the loader.
  std::shared_ptr<ProjectReadAhead> projectRead_;
  // Starts the requests' threads, so that the main thread makes only this one while the others'
  // set-ups contend with each other. Last, since it fills the members above.
  std::thread starter_;
};

}  // namespace vx
