#include "app/Home/DateText.h"

#include <fmt/format.h>
#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <array>
#include <ctime>
#include <memory>

#include "appmodel/UserLocale.h"

namespace vx::DateText {

namespace {

struct FormatClose {
  void operator()(UDateFormat* format) const { udat_close(format); }
};

// ICU keeps the zone it found first; the zone is given as this instant's offset from the C
// library, which follows TZ as it is now.
std::u16string offsetZone(std::time_t seconds) {
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return u"GMT";
  const long offset = local.tm_gmtoff;
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  const std::string text =
      fmt::format("GMT{}{:02}:{:02}", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return std::u16string(text.begin(), text.end());
}

std::string formatted(UDateFormatStyle time, UDateFormatStyle date, const std::string& locale,
                      const std::u16string& zone, UDate at) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UDateFormat, FormatClose> format(
      udat_open(time, date, locale.c_str(), reinterpret_cast<const UChar*>(zone.data()),
                static_cast<int32_t>(zone.size()), nullptr, 0, &status));
  if (U_FAILURE(status) || !format) return {};
  std::array<UChar, 128> text{};
  const int32_t length =
      udat_format(format.get(), at, text.data(), static_cast<int32_t>(text.size()), nullptr, &status);
  if (U_FAILURE(status) || length <= 0) return {};
  std::array<char, 512> utf8{};
  int32_t written = 0;
  u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &written, text.data(), length, &status);
  if (U_FAILURE(status)) return {};
  return std::string(utf8.data(), static_cast<std::size_t>(written));
}

}  // namespace

std::string abbreviated(Date date, std::string_view locale) {
  using namespace std::chrono;
  // The distant past stands for a date that could not be read.
  if (date == Date::min()) return {};
  const std::time_t seconds = system_clock::to_time_t(date);
  const UDate at = static_cast<UDate>(duration_cast<milliseconds>(date.time_since_epoch()).count());
  const std::u16string zone = offsetZone(seconds);
  const std::string id(locale);
  const std::string day = formatted(UDAT_NONE, UDAT_MEDIUM, id, zone, at);
  const std::string time = formatted(UDAT_SHORT, UDAT_NONE, id, zone, at);
  if (day.empty() || time.empty()) return {};
  return day + " at " + time;
}

std::string abbreviated(Date date) { return abbreviated(date, userLocaleIdentifier()); }

}  // namespace vx::DateText
