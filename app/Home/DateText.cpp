#include "app/Home/DateText.h"

#include <fmt/format.h>

#include <array>
#include <ctime>

namespace vx::DateText {

std::string abbreviated(Date date) {
  using namespace std::chrono;
  constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The distant past stands for a date that could not be read.
  if (date == Date::min()) return {};
  const std::time_t seconds = system_clock::to_time_t(date);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return {};
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  return fmt::format("{} {}, {} at {}:{:02} {}", kMonths[static_cast<std::size_t>(local.tm_mon)],
                     local.tm_mday, local.tm_year + 1900, hour12, local.tm_min,
                     local.tm_hour < 12 ? "AM" : "PM");
}

}  // namespace vx::DateText
