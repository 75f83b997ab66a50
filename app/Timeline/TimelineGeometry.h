#pragma once
// The timeline's mapping between time and horizontal position: the lane duration, the divisor that
// fits the presented video into the visible width, the timeline zoom, the ruler's ticks and the
// content's size. A plain value, made again whenever the project, the width or the zoom changes.

#include <optional>
#include <vector>

namespace vx {

struct DemoProject;

struct TimelineGeometry {
  // Time 0 sits this far from the content's leading edge, after the lanes' label column.
  static constexpr double kGutter = 88;
  static constexpr double kLaneHeight = 26;
  // Room kept after the lanes' end, and the least usable width before the divisor.
  static constexpr double kTrailingRoom = 24;
  static constexpr double kLeastUsableWidth = 120;
  static constexpr double kLeastAvailableWidth = 10;
  static constexpr double kInitialLaneWidth = 600;
  static constexpr double kLeastDuration = 0.1;
  static constexpr double kLeastDivisor = 0.5;
  static constexpr double kMinZoom = 1;
  static constexpr double kMaxZoom = 24;
  static constexpr double kZoomStep = 1.4;
  // The ruler's steps in seconds, the first wide enough winning; past the last, kLongestTick.
  static constexpr double kTickSteps[] = {0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300};
  static constexpr double kLongestTick = 600;
  static constexpr double kLeastTickSpacing = 64;
  static constexpr double kTickLabelGap = 8;
  // A label begins this far right of its tick, so that the tick and the playhead resting on it do
  // not cover its first figure.
  static constexpr double kTickLabelInset = 3;

  double duration = kLeastDuration;  // D: the timeline's length, at least 0.1 s
  double divisor = 1;                // P: the presented length, at least 0.5 s (1 without a project)
  double available = kInitialLaneWidth;
  double laneWidth = kInitialLaneWidth;
  double zoomFactor = kMinZoom;

  bool operator==(const TimelineGeometry&) const = default;

  // The geometry of `project` (none: no project open) in a timeline area `areaWidth` points wide
  // (none: not laid out yet, the lane width keeps its first value) at `zoomFactor`.
  static TimelineGeometry make(const DemoProject* project, std::optional<double> areaWidth, double zoomFactor);

  double pixelsPerSecond() const;
  // The scrolled content's width: the whole duration, or the visible width when that is more.
  double contentWidth() const;
  // Content x of timeline time t, and the time a content x stands for.
  double x(double time) const { return kGutter + time * pixelsPerSecond(); }
  double time(double x) const { return (x - kGutter) / pixelsPerSecond(); }

  static double tickStep(double pixelsPerSecond);
  // Every tick time from 0 to the duration; the second form only those whose labels may reach into
  // the content range [fromX, toX].
  std::vector<double> ticks() const;
  std::vector<double> ticks(double fromX, double toX) const;
  // Where the label of the tick at `time`, `width` wide, begins: just after its tick, or moved back so that
  // it ends with the content; none when it would then come within kTickLabelGap of `previousEnd`,
  // where the label before it ends (the last tick of a short recording sits near the end).
  std::optional<double> tickLabelX(double time, double width, double previousEnd) const;

  // The horizontal scroll that centres content x `x` in the lanes' part of a visible area
  // `visibleWidth` wide (the label column covers its first kGutter points), within the content.
  double scrollCentring(double x, double visibleWidth) const;

  static double zoomedIn(double zoomFactor);
  static double zoomedOut(double zoomFactor);
};

}  // namespace vx
