#include "core/Util/Date.h"

#include <fmt/format.h>

#include <cstdint>

namespace vx::ISODate {

using namespace std::chrono;

std::string format(Date date) {
  const auto ms = floor<milliseconds>(date);
  const auto day = floor<days>(ms);
  const year_month_day ymd{day};
  const hh_mm_ss<milliseconds> time{ms - day};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                     time.hours().count(), time.minutes().count(), time.seconds().count(),
                     time.subseconds().count());
}

namespace {
bool digitsAt(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}
}  // namespace

std::optional<Date> parse(std::string_view text) {
  int y, mo, d, h, mi, s;
  if (!digitsAt(text, 0, 4, y) || text.size() < 19 || text[4] != '-' || !digitsAt(text, 5, 2, mo) ||
      text[7] != '-' || !digitsAt(text, 8, 2, d) || (text[10] != 'T' && text[10] != 't') ||
      !digitsAt(text, 11, 2, h) || text[13] != ':' || !digitsAt(text, 14, 2, mi) || text[16] != ':' ||
      !digitsAt(text, 17, 2, s)) {
    return std::nullopt;
  }
  if (h > 23 || mi > 59 || s > 60) return std::nullopt;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  if (!ymd.ok()) return std::nullopt;

  std::size_t at = 19;
  std::int64_t nanos = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    const std::size_t first = at;
    std::int64_t scale = 100'000'000;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      nanos += (text[at] - '0') * scale;
      scale /= 10;
      ++at;
    }
    if (at == first) return std::nullopt;
  }
  int offsetMinutes = 0;
  if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int sign = text[at] == '-' ? -1 : 1;
    int oh, om;
    if (!digitsAt(text, at + 1, 2, oh) || at + 3 >= text.size() || text[at + 3] != ':' ||
        !digitsAt(text, at + 4, 2, om) || oh > 23 || om > 59) {
      return std::nullopt;
    }
    offsetMinutes = sign * (oh * 60 + om);
    at += 6;
  } else {
    return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;

  // Whole seconds first: the clock counts nanoseconds and holds only about 1678 to 2262, and a
  // date beyond that must be refused rather than wrap round to another.
  constexpr sys_seconds earliest = ceil<seconds>(Date::min()) + seconds{1};
  constexpr sys_seconds latest = floor<seconds>(Date::max()) - seconds{1};
  const sys_seconds whole = sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} - minutes{offsetMinutes};
  if (whole < earliest || whole > latest) return std::nullopt;
  return time_point_cast<Date::duration>(whole) + nanoseconds{nanos};
}

}  // namespace vx::ISODate

namespace vx {

Date nowToTheMillisecond() {
  return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

Date fileDate(const timespec& time) {
  using namespace std::chrono;
  using Ticks = Date::duration;
  // Whole seconds within the range the nanoseconds of a day either side leave room for.
  constexpr auto kLatest = duration_cast<seconds>(Ticks::max()) - days(1);
  constexpr auto kEarliest = duration_cast<seconds>(Ticks::min()) + days(1);
  if (time.tv_sec > kLatest.count()) return Date::max();
  if (time.tv_sec < kEarliest.count()) return Date::min();
  return Date(duration_cast<Ticks>(seconds(time.tv_sec)) + duration_cast<Ticks>(nanoseconds(time.tv_nsec)));
}

}  // namespace vx
