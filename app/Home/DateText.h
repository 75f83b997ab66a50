#pragma once
// Dates as the home screen shows them, in the local time zone and the user's locale: the locale's
// abbreviated date and its short time, joined as the interface's English does ("Dec 17, 2026 at
// 6:39 PM" in en_US, "17.12.2026 at 18:39" in de_DE), so that a 24-hour locale reads 24-hour times
// as the project names beside them do.

#include <string>
#include <string_view>

#include "core/Util/Date.h"

namespace vx::DateText {

// Empty for the distant past, which stands for a date that could not be read.
std::string abbreviated(Date date);
// The same in the locale `locale` ("de_DE"; see userLocaleIdentifier).
std::string abbreviated(Date date, std::string_view locale);

}  // namespace vx::DateText
