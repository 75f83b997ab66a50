#include "core/Project/ZoomResolver.h"

#include <algorithm>
#include <cmath>

#include "core/Util/GeometryMath.h"

namespace vx::ZoomResolver {

namespace {

constexpr double kScaleSpeedFactor = 0.8;
constexpr double kCentreSpeedFactor = 2.5;

// Sums of the events that count at one time, in list order.
struct Sums {
  double weight = 0;
  double scale = 1;
  double cx = 0;
  double cy = 0;
  double blur = 0;

  void add(const ZoomEvent& e, double t, const ZoomCentreFunction& centre) {
    const double w = e.envelope(t);
    // An `anticipate` ramp that dips below 0 does not count at that time.
    if (!(w > 0)) return;
    const UnitPoint2 p = centre.centre(e, t);
    weight += w;
    scale += (e.scale - 1) * w;
    cx += w * p.x;
    cy += w * p.y;
    blur = std::max(blur, w * e.motionBlur);
  }

  CameraState state() const {
    if (!(weight > 0)) return CameraState::identity();
    return {scale, GeometryMath::clampZoomCenter({cx / weight, cy / weight}, scale), blur, 0};
  }
};

}  // namespace

CameraState resolve(std::span<const ZoomEvent> events, double at, ZoomCentreFunction centre) {
  Sums sums;
  // The inline time test rejects almost every event of a long list; it comes before the style, which
  // sits further into the record, so a rejected event costs one cache line.
  for (const ZoomEvent& e : events) {
    if (e.liesInside(at) && e.style != ZoomStyle::loupe) sums.add(e, at, centre);
  }
  return sums.state();
}

CameraState resolveWithVelocity(std::span<const ZoomEvent> events, double at, double dt,
                                ZoomCentreFunction centre) {
  if (!(dt > 0)) return resolve(events, at, centre);
  // Both times in one pass over the list; each sum still sees its events in list order.
  const double earlier = std::max(at - dt, 0.0);
  Sums now;
  Sums before;
  for (const ZoomEvent& e : events) {
    const bool inNow = e.liesInside(at);
    const bool inBefore = e.liesInside(earlier);
    if ((!inNow && !inBefore) || e.style == ZoomStyle::loupe) continue;
    if (inNow) now.add(e, at, centre);
    if (inBefore) before.add(e, earlier, centre);
  }
  CameraState c = now.state();
  const CameraState c0 = before.state();
  const double ds = std::abs(c.scale - c0.scale);
  const double dx = c.center.x - c0.center.x;
  const double dy = c.center.y - c0.center.y;
  const double dc = std::sqrt(dx * dx + dy * dy);
  c.velocity = std::min(kScaleSpeedFactor * ds / dt + kCentreSpeedFactor * dc / dt, 1.0);
  return c;
}

}  // namespace vx::ZoomResolver
