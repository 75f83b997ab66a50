#pragma once
// The one error type of every agent-facing operation: a code and a sentence for the agent that
// names the fix where there is one.

#include <string>
#include <utility>

#include "mcp/MCPErrorCode.h"

namespace vx {

struct MCPToolError {
  MCPErrorCode code = MCPErrorCode::failed;
  std::string message;

  MCPToolError() = default;
  MCPToolError(MCPErrorCode code, std::string message) : code(code), message(std::move(message)) {}

  bool operator==(const MCPToolError&) const = default;
};

}  // namespace vx
