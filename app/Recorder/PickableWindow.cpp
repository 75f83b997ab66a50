#include "app/Recorder/PickableWindow.h"

#include <QGuiApplication>
#include <QWindow>

#include "app/Recorder/ScreenInfo.h"
#include "core/Util/ControlCharacters.h"
#include "platform/display/x11/X11Desktop.h"

namespace vx {

namespace WindowPicking {

std::vector<PickableWindow> pickable(const std::vector<WindowInfo>& windows,
                                     const std::set<std::uint32_t>& own, const DesktopSpace& space) {
  std::vector<PickableWindow> result;
  for (const WindowInfo& w : windows) {
    if (w.id == 0) continue;
    if (own.contains(w.id)) continue;
    // The nearest thing X has to the normal window layer: a shown normal or dialog window.
    if (!w.isOnScreen || (w.type != WindowType::normal && w.type != WindowType::dialog)) continue;
    const RectF rect = space.listRect(w.frame);
    if (!(rect.width > kMinimumSide && rect.height > kMinimumSide)) continue;
    if (w.opacity && !(*w.opacity > kMinimumOpacity)) continue;
    PickableWindow picked;
    picked.id = w.id;
    picked.owner = plainText(w.applicationName.value_or(std::string()));
    picked.title = plainText(w.title.value_or(std::string()));
    if (picked.title.empty()) picked.title = picked.owner;
    picked.pid = w.processID.value_or(0);
    picked.rect = rect;
    result.push_back(std::move(picked));
  }
  return result;
}

std::set<std::uint32_t> ownWindows() {
  std::set<std::uint32_t> ids;
  for (QWindow* window : QGuiApplication::allWindows()) {
    if (window->handle() != nullptr) ids.insert(static_cast<std::uint32_t>(window->winId()));
  }
  return ids;
}

}  // namespace WindowPicking

std::vector<PickableWindow> PickableWindow::onScreen() {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) return {};
  auto desktop = openX11Desktop();
  if (!desktop) return {};
  auto windows = (*desktop)->windows();
  if (!windows) return {};
  return WindowPicking::pickable(*windows, WindowPicking::ownWindows(), currentDesktopSpace());
}

}  // namespace vx
