#pragma once
// One clip of the timeline: a stretch of one recorded asset played at a speed at a place on the
// timeline. Timeline seconds map to source seconds of the asset through it.

#include <cstddef>
#include <functional>
#include <string>

#include "core/Util/JSONCoding.h"
#include "core/Util/TimeRange.h"
#include "core/Util/UUID.h"

namespace vx {

struct VideoClip {
  static constexpr double kMinimumSpeed = 0.1;

  UUID id;
  std::string asset;
  double start = 0;        // timeline seconds
  double sourceStart = 0;  // source seconds
  double duration = 0;     // timeline seconds
  double speed = 1;        // source seconds per timeline second
  double transitionIn = 0;
  bool isMuted = false;

  // A clip as read from JSON keeps whatever numbers were stored; this one floors `duration` at 0
  // and `speed` at the minimum, either taking its floor when it is not a number.
  VideoClip() = default;
  VideoClip(UUID id, std::string asset, double start, double sourceStart, double duration, double speed,
            double transitionIn, bool isMuted);

  // Seconds of the asset the clip consumes: it covers source times [sourceStart, sourceStart + sourceSpan).
  double sourceSpan() const { return duration * speed; }
  // Where the clip plays, a negative or unreadable duration counting as none.
  TimeRange range() const { return {start, duration > 0 ? duration : 0}; }
  double end() const { return start + duration; }
  // The source time at timeline time `t`, extrapolated past either end.
  double sourceTime(double t) const { return (t - start) * speed + sourceStart; }

  static VideoClip decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const VideoClip&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::VideoClip> {
  std::size_t operator()(const vx::VideoClip& c) const noexcept {
    // 0.0 and -0.0 compare equal, so they must hash alike.
    const auto number = [](double v) { return std::hash<double>{}(v == 0 ? 0.0 : v); };
    std::size_t h = std::hash<vx::UUID>{}(c.id);
    for (std::size_t part :
         {std::hash<std::string>{}(c.asset), number(c.start), number(c.sourceStart), number(c.duration),
          number(c.speed), number(c.transitionIn), std::hash<bool>{}(c.isMuted)}) {
      h = h * 31 + part;
    }
    return h;
  }
};
