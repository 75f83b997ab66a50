#pragma once
// A time of the media: a whole count over a timescale (ticks per second), or invalid. Times are
// compared by the value they stand for, whatever their timescales.

#include <compare>
#include <cstdint>

namespace vx {

struct MediaTime {
  std::int64_t value = 0;
  std::int32_t timescale = 0;
  bool valid = false;

  static constexpr MediaTime invalid() { return {}; }
  static constexpr MediaTime make(std::int64_t value, std::int32_t timescale) {
    return {value, timescale, timescale > 0};
  }
  // Rounded to the nearest tick; invalid for a number that is not finite or does not fit.
  static MediaTime fromSeconds(double seconds, std::int32_t timescale);

  bool isValid() const { return valid && timescale > 0; }
  // NaN when invalid.
  double seconds() const;
  // The same time in `timescale` ticks, rounded to the nearest.
  MediaTime converted(std::int32_t timescale) const;

  // Invalid times equal each other and come after every valid time.
  std::weak_ordering operator<=>(const MediaTime& other) const;
  bool operator==(const MediaTime& other) const { return (*this <=> other) == 0; }
};

}  // namespace vx
