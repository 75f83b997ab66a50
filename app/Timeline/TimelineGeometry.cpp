#include "app/Timeline/TimelineGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Project/DemoProject.h"
#include "core/Project/PresentationTime.h"

namespace vx {

namespace {

// A duration that is a whole number of steps keeps its last tick through rounding.
constexpr double kTickSlack = 1e-9;
// How far a tick's label reaches after its time.
constexpr double kTickLabelReach = 60;

}  // namespace

TimelineGeometry TimelineGeometry::make(const DemoProject* project, std::optional<double> areaWidth,
                                        double zoomFactor) {
  TimelineGeometry g;
  const double length = project ? project->timeline.duration() : 0;
  g.duration = std::max(std::isfinite(length) ? length : 0, kLeastDuration);
  if (project) {
    const double presented = PresentationTime::presentationDuration(*project);
    g.divisor = std::max(std::isfinite(presented) ? presented : 0, kLeastDivisor);
  }
  if (areaWidth) {
    g.available = std::max(*areaWidth - kGutter, kLeastAvailableWidth);
    g.laneWidth = g.available;
  }
  g.zoomFactor = std::clamp(zoomFactor, kMinZoom, kMaxZoom);
  return g;
}

double TimelineGeometry::pixelsPerSecond() const {
  return std::max(laneWidth - kGutter - kTrailingRoom, kLeastUsableWidth) / divisor * zoomFactor;
}

double TimelineGeometry::contentWidth() const {
  return std::max(pixelsPerSecond() * duration + kGutter + kTrailingRoom, available);
}

double TimelineGeometry::tickStep(double pixelsPerSecond) {
  for (double step : kTickSteps) {
    if (step * pixelsPerSecond >= kLeastTickSpacing) return step;
  }
  return kLongestTick;
}

std::vector<double> TimelineGeometry::ticks() const {
  return ticks(-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity());
}

std::vector<double> TimelineGeometry::ticks(double fromX, double toX) const {
  const double pps = pixelsPerSecond();
  const double step = tickStep(pps);
  const double last = std::floor(duration / step + kTickSlack);
  const double first = std::max(0.0, std::floor((fromX - kGutter - kTickLabelReach) / pps / step));
  std::vector<double> result;
  for (double k = first; k <= last; ++k) {
    const double t = k * step;
    if (kGutter + t * pps > toX) break;
    result.push_back(t);
  }
  return result;
}

std::optional<double> TimelineGeometry::tickLabelX(double time, double width, double previousEnd) const {
  const double left = std::min(x(time) + kTickLabelInset, contentWidth() - width);
  if (left < previousEnd + kTickLabelGap) return std::nullopt;
  return left;
}

double TimelineGeometry::scrollCentring(double x, double visibleWidth) const {
  const double furthest = std::max(contentWidth() - visibleWidth, 0.0);
  return std::clamp(x - (kGutter + visibleWidth) / 2, 0.0, furthest);
}

double TimelineGeometry::zoomedIn(double zoomFactor) { return std::min(zoomFactor * kZoomStep, kMaxZoom); }
double TimelineGeometry::zoomedOut(double zoomFactor) { return std::max(zoomFactor / kZoomStep, kMinZoom); }

}  // namespace vx
