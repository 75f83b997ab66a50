#pragma once
// The auto_polish action: Auto Polish with the switches an agent names over the defaults.

#include <expected>
#include <string>

#include "core/Project/DemoProject.h"
#include "mcp/JSONValue.h"
#include "mcp/MCPToolError.h"

namespace vx::AutoPolishAction {

// Runs Auto Polish on the document; the summary counts the zooms added and the clicks detected.
std::expected<std::string, MCPToolError> run(const JSONValue& options, DemoProject& project);

}  // namespace vx::AutoPolishAction
