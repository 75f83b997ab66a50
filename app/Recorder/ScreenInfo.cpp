#include "app/Recorder/ScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>

#include "core/Util/ControlCharacters.h"
#include "platform/display/x11/X11Desktop.h"

namespace vx {

namespace {

// The device pixel ratio Qt gives the screen that shows a monitor: the one of that output's name,
// else the one whose corner is the monitor's corner (Qt keeps screen corners in pixels).
double qtScaleOf(const DisplayInfo& display) {
  const auto screens = QGuiApplication::screens();
  for (QScreen* screen : screens) {
    if (screen->name().toStdString() == display.name) return screen->devicePixelRatio();
  }
  for (QScreen* screen : screens) {
    const QPoint corner = screen->geometry().topLeft();
    if (corner.x() == static_cast<int>(display.frame.x) && corner.y() == static_cast<int>(display.frame.y))
      return screen->devicePixelRatio();
  }
  QScreen* primary = QGuiApplication::primaryScreen();
  return primary ? primary->devicePixelRatio() : 1;
}

std::vector<MonitorGeometry> x11Monitors() {
  auto desktop = openX11Desktop();
  if (!desktop) return {};
  auto displays = (*desktop)->displays();
  if (!displays) return {};
  std::vector<MonitorGeometry> monitors;
  for (const DisplayInfo& d : *displays) monitors.push_back({d.id, d.name, d.frame, qtScaleOf(d), d.isMain});
  return monitors;
}

// Without an X display (the offscreen platform), Qt's screens numbered from 1.
std::vector<MonitorGeometry> qtMonitors() {
  std::vector<MonitorGeometry> monitors;
  QScreen* primary = QGuiApplication::primaryScreen();
  std::uint32_t number = 1;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect g = screen->geometry();
    const double scale = screen->devicePixelRatio();
    monitors.push_back(
        {number++, screen->name().toStdString(),
         RectF{static_cast<double>(g.x()), static_cast<double>(g.y()), g.width() * scale, g.height() * scale},
         scale, screen == primary});
  }
  return monitors;
}

}  // namespace

DesktopSpace currentDesktopSpace() {
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) return DesktopSpace(x11Monitors());
  return DesktopSpace(qtMonitors());
}

std::vector<ScreenInfo> ScreenInfo::from(const DesktopSpace& space) {
  std::vector<ScreenInfo> screens;
  const double height = space.primaryHeight();
  for (const MonitorGeometry& m : space.monitors()) {
    const RectF list = space.listFrame(m);
    screens.push_back({m.id, plainText(m.name), Coordinates::flipped(list, height), list, m.scale});
  }
  return screens;
}

std::vector<ScreenInfo> ScreenInfo::all() { return from(currentDesktopSpace()); }

}  // namespace vx
