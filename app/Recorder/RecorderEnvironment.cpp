// The recorder controller's desktop and application as the running application has them.

#include <sys/wait.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "app/Model/QSettingsStore.h"
#include "app/Model/QtMainQueue.h"
#include "app/Recorder/CameraPreview.h"
#include "app/Recorder/MicLevelMonitor.h"
#include "app/Recorder/Microphones.h"
#include "app/Recorder/PickableWindow.h"
#include "app/Recorder/QtCoordinates.h"
#include "app/Recorder/RecorderController.h"

#include <QSystemTrayIcon>
#include "app/Recorder/RecorderSettingsState.h"
#include "app/Recorder/ScreenInfo.h"
#include "capture/PermissionCenter.h"
#include "core/Util/DetachedSpawn.h"
#include "platform/camera/Camera.h"
#include "platform/display/CaptureBackend.h"
#include "platform/display/HotKeys.h"
#include "platform/display/WindowFocus.h"
#include "platform/display/portal/PortalHotKeys.h"
#include "platform/display/portal/ScreenCastPortal.h"
#include "platform/display/portal/WaylandHotKeys.h"
#include "platform/display/x11/X11RoundTrip.h"

namespace vx {

namespace {

bool recorderOnX11() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

// GNOME Shell shows a button in its top bar while the screen is shared, which ends every screen
// cast. `desktops` is $XDG_CURRENT_DESKTOP, a list with colons between ("ubuntu:GNOME").
bool desktopHasSharingIndicator(const char* desktops) {
  if (!desktops) return false;
  const std::string_view list(desktops);
  for (std::size_t from = 0; from <= list.size();) {
    const std::size_t colon = std::min(list.find(':', from), list.size());
    if (list.substr(from, colon - from) == "GNOME") return true;
    from = colon + 1;
  }
  return false;
}

// The focus calls share one connection, opened on first use.
struct RecorderFocus {
  std::optional<WindowFocus> focus;
  bool opened = false;
  WindowFocus* get() {
    if (!opened) {
      opened = true;
      if (recorderOnX11()) {
        if (auto made = WindowFocus::open(std::nullopt)) focus.emplace(std::move(*made));
      }
    }
    return focus ? &*focus : nullptr;
  }
};

}  // namespace

RecorderEnvironment RecorderEnvironment::system() {
  RecorderEnvironment env;
  auto queue = std::make_shared<QtMainQueue>();
  auto focus = std::make_shared<RecorderFocus>();
  env.screens = [] { return ScreenInfo::all(); };
  env.windows = [] { return PickableWindow::onScreen(); };
  env.pointer = [] { return QtCoordinates::pointerLocation(); };
  env.activeWindow = [focus]() -> std::optional<std::uint32_t> {
    WindowFocus* f = focus->get();
    return f ? f->activeWindow() : std::nullopt;
  };
  env.activate = [focus](std::uint32_t window) {
    if (WindowFocus* f = focus->get()) (void)f->activate(window);
  };
  env.releaseFocus = [focus] {
    if (WindowFocus* f = focus->get()) (void)f->releaseFocus();
  };
  env.isOwnWindow = [](std::uint32_t window) { return WindowPicking::ownWindows().contains(window); };
  env.openHotKeys = [queue]() -> std::unique_ptr<HotKeys> {
    const bool wayland = chooseCaptureBackend() == CaptureBackend::portal;
    // On Wayland the portal's GlobalShortcuts, where the desktop has it, reach us whatever is in front.
    if (wayland) {
      if (auto portal = PortalHotKeys::open(*queue)) return std::move(*portal);
    }
    if (!recorderOnX11()) return nullptr;
    auto opened = HotKeys::open(std::nullopt, *queue);
    if (!opened) return nullptr;
    // Otherwise XWayland's grabs are all there is, and they hold only while a window of ours is in
    // front: the recorder's notice says so once.
    if (wayland) return hotKeysOnlyWhileInFront(std::move(*opened));
    return std::move(*opened);
  };
  env.makeMicLevel = [queue] { return std::make_unique<MicLevelMonitor>(*queue); };
  env.makeCameraPreview = [queue] {
    return std::make_unique<CameraPreview>(std::shared_ptr<const CameraDevices>(makeV4L2CameraDevices()), *queue);
  };
  env.after = [](QObject* guard, double seconds, std::function<void()> task) {
    const int ms = static_cast<int>(std::clamp(seconds * 1000.0, 0.0, 2'000'000'000.0));
    QTimer::singleShot(ms, guard, std::move(task));
  };
  env.cameras = [] {
    std::vector<DeviceChoice> choices;
    for (const CameraDeviceInfo& camera : makeV4L2CameraDevices()->cameras()) choices.push_back({camera.uniqueID, camera.name});
    return choices;
  };
  env.microphones = [] {
    std::vector<DeviceChoice> choices;
    for (const MicrophoneDevice& microphone : vx::microphones()) choices.push_back({microphone.uniqueID, microphone.name});
    return choices;
  };
  env.openSettings = [](Permission permission) { (void)PermissionCenter().openSettings(permission); };
  env.requestPermission = [](Permission permission, std::function<void()> answered) {
    // A probe may wait for the sound server: off the main thread, answered on it.
    QThreadPool::globalInstance()->start([permission, answered = std::move(answered)] {
      (void)PermissionCenter().request(permission);
      QMetaObject::invokeMethod(QCoreApplication::instance(), answered, Qt::QueuedConnection);
    });
  };
  env.waitForDisplay = [] {
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
      waitForServer(x11->connection());
  };
  env.waitForWindowSize = [](std::uint32_t window, int width, int height) {
    // Past this a window manager has let the request go; what it gave stays.
    constexpr std::chrono::milliseconds kLongestResize{300};
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && vx::waitForWindowSize(x11->connection(), window, width, height, kLongestResize);
  };
  env.soundSettings = [] { return RecorderSettings::findSoundSettings(); };
  env.readDefault = [](const std::string& key) -> std::optional<std::string> {
    const QVariant value = QSettingsStore::application().settings().value(QString::fromStdString(key));
    if (!value.isValid()) return std::nullopt;
    return value.toString().toStdString();
  };
  env.writeDefault = [](const std::string& key, const std::string& value) {
    QSettingsStore::application().settings().setValue(QString::fromStdString(key),
                                                      QString::fromStdString(value));
  };
  env.startProgram = [](const std::filesystem::path& program, std::span<const std::string> arguments) {
    const auto started = DetachedSpawn::start(program.string(), arguments);
    // Its exit is collected, so that no zombie is left behind.
    if (started) std::thread([pid = *started] { ::waitpid(pid, nullptr, 0); }).detach();
  };
  env.recordsThroughPortal = chooseCaptureBackend() == CaptureBackend::portal;
  if (env.recordsThroughPortal) {
    // Asked once: the portal's offer does not change under a running session.
    const auto versions = ScreenCastPortal::probe();
    const bool offersWindows = versions && (versions->sourceTypes & ScreenCastSourceType::window) != 0;
    env.portalOffersWindows = [offersWindows] { return offersWindows; };
    env.shortcutsOnlyWhileInFront = !versions || versions->globalShortcuts == 0;
    env.desktopStopsSharing = desktopHasSharingIndicator(std::getenv("XDG_CURRENT_DESKTOP"));
  }
  env.hasTray = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
  return env;
}

}  // namespace vx
