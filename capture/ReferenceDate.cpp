#include "capture/ReferenceDate.h"

#include <cmath>

namespace vx::ReferenceDate {

namespace {
// 2001-01-01 00:00:00 UTC in seconds since the Unix epoch.
constexpr double kReferenceEpoch = 978'307'200;
// About ±31,700 years: far beyond any real date, well inside the clock's range.
constexpr double kLimit = 1e12;
}  // namespace

double seconds(Date date) {
  return std::chrono::duration<double>(date.time_since_epoch()).count() - kReferenceEpoch;
}

std::optional<Date> fromSeconds(double seconds) {
  if (!std::isfinite(seconds) || std::fabs(seconds) > kLimit) return std::nullopt;
  const std::chrono::duration<double> sinceEpoch(seconds + kReferenceEpoch);
  return Date(std::chrono::round<Date::duration>(sinceEpoch));
}

}  // namespace vx::ReferenceDate
