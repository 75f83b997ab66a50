#include "capture/ReferenceDate.h"

#include <cmath>

namespace vx::ReferenceDate {

namespace {
// 2001-01-01 00:00:00 UTC in seconds since the Unix epoch.
constexpr double kReferenceEpoch = 978'307'200;
// The clock counts nanoseconds since 1970 and holds about ±292 years; a second less on either side
// keeps the rounding below inside.
constexpr double kLatestSinceEpoch =
    std::chrono::duration<double>(Date::max().time_since_epoch()).count() - 1;
}  // namespace

double seconds(Date date) {
  return std::chrono::duration<double>(date.time_since_epoch()).count() - kReferenceEpoch;
}

std::optional<Date> fromSeconds(double seconds) {
  if (!std::isfinite(seconds)) return std::nullopt;
  const std::chrono::duration<double> sinceEpoch(seconds + kReferenceEpoch);
  if (std::fabs(sinceEpoch.count()) > kLatestSinceEpoch) return std::nullopt;
  return Date(std::chrono::round<Date::duration>(sinceEpoch));
}

}  // namespace vx::ReferenceDate
