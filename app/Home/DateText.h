#pragma once
// Dates as the home screen shows them, in the local time zone: the abbreviated date and the short
// time ("Dec 17, 2026 at 6:39 PM"). Written without the locale's help, so the numbers never take
// the locale's digits or separators.

#include <string>

#include "core/Util/Date.h"

namespace vx::DateText {

// Empty for the distant past, which stands for a date that could not be read.
std::string abbreviated(Date date);

}  // namespace vx::DateText
