#pragma once
// The recorder's three coordinate spaces, and the one place that converts between them and the X
// server's root pixels.
//
// - global: points, origin at the primary display's bottom-left, y upward (the pointer, panel
//   frames, ScreenInfo::frame);
// - window-list: points, origin at the primary display's top-left, y downward
//   (PickableWindow::rect, ScreenInfo::cgFrame);
// - screen-local: points, origin at one screen's top-left, y downward (area selections, region
//   targets, an overlay's own drawing).
//
// Root pixels become points over the scale of the monitor that shows them, about that monitor's
// corner, which keeps its pixel position (Qt places its screens the same way, so a Qt global
// position is a window-list point moved by the primary display's corner).

#include <cstdint>
#include <string>
#include <vector>

#include "core/Util/RectF.h"

namespace vx {

// One monitor as the X server shows it.
struct MonitorGeometry {
  // The RandR output ("display-N" in the capture engine).
  std::uint32_t id = 0;
  std::string name{};
  // Root-window pixels.
  RectF pixels{};
  // Device pixels per point.
  double scale = 1;
  bool isPrimary = false;

  bool operator==(const MonitorGeometry&) const = default;
};

class DesktopSpace {
 public:
  DesktopSpace() = default;
  // Puts the primary monitor first (the first one when none is marked), the others in the order given.
  explicit DesktopSpace(std::vector<MonitorGeometry> monitors);

  // Primary first.
  const std::vector<MonitorGeometry>& monitors() const { return monitors_; }
  // The primary display's height in points (H of the flip between global and window-list); 0 without
  // monitors.
  double primaryHeight() const;

  // A monitor's rectangle in window-list points.
  RectF listFrame(const MonitorGeometry& monitor) const;

  PointF listPoint(PointF rootPixel) const;
  // A window's rectangle, scaled by the monitor under its centre.
  RectF listRect(RectF rootPixels) const;
  PointF rootPixel(PointF listPoint) const;
  RectF rootPixels(RectF listRect) const;

  // Qt's global device-independent position of a window-list point.
  PointF qtPoint(PointF listPoint) const;

 private:
  // The monitor that holds a root pixel: the one containing it, else the nearest, else none.
  const MonitorGeometry* monitorAtPixel(PointF pixel) const;
  const MonitorGeometry* monitorAtListPoint(PointF point) const;
  PointF primaryCorner() const;

  std::vector<MonitorGeometry> monitors_;
};

namespace Coordinates {

// Between global and window-list rectangles (the same flip both ways): y' = H − maxY.
RectF flipped(const RectF& rect, double primaryHeight);
// Between global and window-list points: y' = H − y.
PointF flipped(PointF point, double primaryHeight);

// Window-list ⇄ screen-local, for a screen whose window-list frame is `screenListFrame`.
PointF localFromList(PointF point, const RectF& screenListFrame);
RectF localFromList(const RectF& rect, const RectF& screenListFrame);
PointF listFromLocal(PointF point, const RectF& screenListFrame);
RectF listFromLocal(const RectF& rect, const RectF& screenListFrame);

}  // namespace Coordinates

}  // namespace vx
