#include "app/Recorder/Coordinates.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/Recorder/RectRules.h"

namespace vx {

namespace {

double usableScale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1; }

// The squared distance from a point to a rectangle (0 inside).
double distanceSquared(const RectF& rect, PointF p) {
  const double dx = std::max({rect.minX() - p.x, 0.0, p.x - rect.maxX()});
  const double dy = std::max({rect.minY() - p.y, 0.0, p.y - rect.maxY()});
  return dx * dx + dy * dy;
}

}  // namespace

DesktopSpace::DesktopSpace(std::vector<MonitorGeometry> monitors) {
  for (MonitorGeometry& m : monitors) m.scale = usableScale(m.scale);
  const auto primary = std::ranges::find_if(monitors, &MonitorGeometry::isPrimary);
  if (primary != monitors.end()) std::rotate(monitors.begin(), primary, primary + 1);
  monitors_ = std::move(monitors);
}

double DesktopSpace::primaryHeight() const {
  return monitors_.empty() ? 0 : monitors_.front().pixels.height / monitors_.front().scale;
}

PointF DesktopSpace::primaryCorner() const {
  return monitors_.empty() ? PointF{}
                           : PointF{monitors_.front().pixels.minX(), monitors_.front().pixels.minY()};
}

RectF DesktopSpace::listFrame(const MonitorGeometry& m) const {
  const PointF corner = primaryCorner();
  return {m.pixels.minX() - corner.x, m.pixels.minY() - corner.y, m.pixels.width / m.scale,
          m.pixels.height / m.scale};
}

const MonitorGeometry* DesktopSpace::monitorAtPixel(PointF pixel) const {
  const MonitorGeometry* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const MonitorGeometry& m : monitors_) {
    if (RectRules::contains(m.pixels, pixel)) return &m;
    const double d = distanceSquared(m.pixels, pixel);
    if (d < best) {
      best = d;
      nearest = &m;
    }
  }
  return nearest;
}

const MonitorGeometry* DesktopSpace::monitorAtListPoint(PointF point) const {
  const MonitorGeometry* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const MonitorGeometry& m : monitors_) {
    const RectF frame = listFrame(m);
    if (RectRules::contains(frame, point)) return &m;
    const double d = distanceSquared(frame, point);
    if (d < best) {
      best = d;
      nearest = &m;
    }
  }
  return nearest;
}

PointF DesktopSpace::listPoint(PointF pixel) const {
  const PointF corner = primaryCorner();
  const MonitorGeometry* m = monitorAtPixel(pixel);
  if (!m) return {pixel.x - corner.x, pixel.y - corner.y};
  return {m->pixels.minX() + (pixel.x - m->pixels.minX()) / m->scale - corner.x,
          m->pixels.minY() + (pixel.y - m->pixels.minY()) / m->scale - corner.y};
}

RectF DesktopSpace::listRect(RectF pixels) const {
  pixels = pixels.standardized();
  const PointF corner = primaryCorner();
  const MonitorGeometry* m = monitorAtPixel({pixels.midX(), pixels.midY()});
  const double scale = m ? m->scale : 1;
  const PointF origin = m ? PointF{m->pixels.minX(), m->pixels.minY()} : PointF{};
  return {origin.x + (pixels.x - origin.x) / scale - corner.x,
          origin.y + (pixels.y - origin.y) / scale - corner.y, pixels.width / scale, pixels.height / scale};
}

PointF DesktopSpace::rootPixel(PointF point) const {
  const PointF corner = primaryCorner();
  const MonitorGeometry* m = monitorAtListPoint(point);
  const PointF desktop{point.x + corner.x, point.y + corner.y};
  if (!m) return desktop;
  return {m->pixels.minX() + (desktop.x - m->pixels.minX()) * m->scale,
          m->pixels.minY() + (desktop.y - m->pixels.minY()) * m->scale};
}

RectF DesktopSpace::rootPixels(RectF rect) const {
  rect = rect.standardized();
  const PointF corner = primaryCorner();
  const MonitorGeometry* m = monitorAtListPoint({rect.midX(), rect.midY()});
  const double scale = m ? m->scale : 1;
  const PointF origin = m ? PointF{m->pixels.minX(), m->pixels.minY()} : PointF{};
  const PointF desktop{rect.x + corner.x, rect.y + corner.y};
  return {origin.x + (desktop.x - origin.x) * scale, origin.y + (desktop.y - origin.y) * scale,
          rect.width * scale, rect.height * scale};
}

PointF DesktopSpace::qtPoint(PointF point) const {
  const PointF corner = primaryCorner();
  return {point.x + corner.x, point.y + corner.y};
}

namespace Coordinates {

RectF flipped(const RectF& rect, double primaryHeight) {
  const RectF r = rect.standardized();
  return {r.x, primaryHeight - r.maxY(), r.width, r.height};
}

PointF flipped(PointF point, double primaryHeight) { return {point.x, primaryHeight - point.y}; }

PointF localFromList(PointF p, const RectF& screen) { return {p.x - screen.minX(), p.y - screen.minY()}; }

RectF localFromList(const RectF& r, const RectF& screen) {
  return {r.x - screen.minX(), r.y - screen.minY(), r.width, r.height};
}

PointF listFromLocal(PointF p, const RectF& screen) { return {p.x + screen.minX(), p.y + screen.minY()}; }

RectF listFromLocal(const RectF& r, const RectF& screen) {
  return {r.x + screen.minX(), r.y + screen.minY(), r.width, r.height};
}

}  // namespace Coordinates

}  // namespace vx
