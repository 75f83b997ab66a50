#pragma once
// One item of the zoom lane: for a span of timeline time the picture is magnified around a point,
// by the virtual camera or by a loupe, rising and falling through its envelope.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/Project/ZoomKind.h"
#include "core/Project/ZoomStyle.h"
#include "core/Util/Easing.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/TimeRange.h"
#include "core/Util/UUID.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct ZoomEvent {
  struct SizeRange {
    double lowerBound;
    double upperBound;
  };

  static constexpr double defaultLoupeSize = 0.17;
  static constexpr SizeRange loupeSizeRange{0.06, 0.4};
  static constexpr double kMinimumDuration = 0.2;
  static constexpr double kMinimumScale = 1;

  UUID id;
  double start = 0;  // timeline seconds
  double duration = 1;
  double rampIn = 0.65;
  double rampOut = 0.55;
  UnitPoint2 center = UnitPoint2::center();  // of the source frame
  double scale = 1.6;
  Easing easing = Easing::smooth;
  double motionBlur = 0.6;
  bool isAutomatic = false;
  bool followsCursor = false;
  ZoomStyle style = ZoomStyle::camera;
  double loupeSize = defaultLoupeSize;
  std::optional<std::string> note;

  // The reader's values for a missing key, with the nil id; reading gives a fresh id instead.
  ZoomEvent() = default;
  // Brings the limited fields into range: duration at least 0.2, each centre coordinate and the
  // motion blur within 0…1, scale at least 1, loupe size within its range. A field that is not a
  // number takes its lower limit. The ramps are not limited. Assigning a field later stores it as
  // it is.
  ZoomEvent(UUID id, double start, double duration, double rampIn, double rampOut, UnitPoint2 center,
            double scale, Easing easing, double motionBlur, bool isAutomatic, bool followsCursor,
            ZoomStyle style, double loupeSize, std::optional<std::string> note);

  // A negative duration counts as 0.
  TimeRange range() const { return TimeRange::make(start, duration); }
  double end() const { return start + duration; }
  // Strictly inside: at either end the event has no strength. Inline, since the resolvers test every
  // event of the list with it for every frame.
  bool liesInside(double at) const { return start < at && at < start + duration; }
  bool isLoupe() const { return style == ZoomStyle::loupe; }
  // The share of the frame's width and height in view at full strength.
  double visibleFraction() const { return scale > 0 ? 1 / scale : 1; }

  ZoomKind kind() const;
  // `automatic` changes nothing: an event cannot be made automatic through its kind. Any other kind
  // makes the event hand-made, so a later run of Auto Polish leaves it alone.
  void setKind(ZoomKind kind);

  // The strength at timeline time `t`: 0 outside the event and at both of its ends, 1 in the hold.
  // The ramp out is the curve turned upside down, and when the ramps overlap the ramp out begins
  // where the ramp in ends; `spring` and `anticipate` pass values outside 0…1 on.
  double envelope(double at) const;

  // Every key is optional with the defaults above; the ranges are applied after reading.
  static ZoomEvent decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const ZoomEvent&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::ZoomEvent> {
  std::size_t operator()(const vx::ZoomEvent& e) const noexcept;
};
