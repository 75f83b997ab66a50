#include "mcp/Handler/Hold.h"

#include <algorithm>
#include <chrono>

#include "mcp/Handler/ToolArguments.h"

namespace vx {

void hold(const JSONValue& arguments, double fallback, const Clock& clock) {
  const double seconds = std::min(ToolArguments::number(arguments, "hold").value_or(fallback), kLongestHold);
  if (!(seconds > 0)) return;
  const auto wait =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
  clock.sleepUntil(clock.now() + wait, {});
}

}  // namespace vx
