#pragma once
// The recording request of start_recording and record_for, read from the agent's arguments.

#include <expected>

#include "mcp/Handler/RecordRequest.h"
#include "mcp/JSONValue.h"
#include "mcp/MCPToolError.h"

namespace vx::RecordRequestReading {

constexpr std::int64_t kDefaultCountdown = 3;
constexpr std::int64_t kLongestCountdown = 10;
constexpr double kSmallestArea = 32;

// Fails with invalidArguments: the target first, then the aspect, then the countdown.
std::expected<RecordRequest, MCPToolError> read(const JSONValue& arguments);

}  // namespace vx::RecordRequestReading
