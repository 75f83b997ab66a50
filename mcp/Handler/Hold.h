#pragma once
// The pause after a UI action that keeps its result on screen before the agent's next step.

#include "mcp/JSONValue.h"
#include "platform/dispatch/Clock.h"

namespace vx {

// The longest hold an agent may ask for, seconds.
constexpr double kLongestHold = 60;

// Waits "hold" seconds when it is a number, else `fallback`; nothing for 0 or less, at most
// kLongestHold.
void hold(const JSONValue& arguments, double fallback, const Clock& clock);

}  // namespace vx
