#pragma once
// Wall-clock dates of the document (creation, modification, scans), written as ISO-8601 text in
// UTC with three fractional digits ("2026-12-16T15:45:40.123Z") and read with or without fractions.

#include <time.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

using Date = std::chrono::system_clock::time_point;

namespace ISODate {
std::string format(Date date);
// Accepts "YYYY-MM-DDTHH:MM:SS", optional fraction of any length, then "Z" or "±HH:MM".
std::optional<Date> parse(std::string_view text);
}  // namespace ISODate

// Now, to the millisecond the document stores: a date that a write and a read leave unchanged.
Date nowToTheMillisecond();

// A file's time (st_mtim and the like) as a date. Date counts 64-bit nanoseconds, which end in
// April 2262; a file system may carry times well past that (or before 1678), which become the
// latest (or earliest) date there is instead of wrapping around.
Date fileDate(const timespec& time);

}  // namespace vx
