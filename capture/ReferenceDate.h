#pragma once
// Dates in the working-folder files: seconds since 2001-01-01 00:00:00 UTC, as a JSON number.

#include <optional>

#include "core/Util/Date.h"

namespace vx::ReferenceDate {

double seconds(Date date);
// Nothing for a number that is not finite or lies beyond the dates the clock holds (about 1678–2261).
std::optional<Date> fromSeconds(double seconds);

}  // namespace vx::ReferenceDate
