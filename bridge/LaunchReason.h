#pragma once
// Why a launched Vexmara ended as it started, from what it wrote to its standard error: the line
// that names the cause, not the advice Qt prints after it, and our own sentence where the cause is
// a display that does not answer.

#include <string>
#include <string_view>

namespace vx::LaunchReason {

// Empty when the program wrote nothing but white space and Qt's advice.
std::string of(std::string_view errors);

}  // namespace vx::LaunchReason
