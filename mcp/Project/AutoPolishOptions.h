#pragma once
// The switches of the auto_polish action: the ones an agent names over the defaults.

#include <expected>

#include "core/Director/DirectorSettings.h"
#include "mcp/JSONValue.h"
#include "mcp/MCPToolError.h"

namespace vx::AutoPolishOptions {

// Options that are not an object with at least one key give the defaults; keys that name no
// switch are ignored. A switch given anything but a boolean fails with `invalidArguments`.
std::expected<DirectorSettings, MCPToolError> settings(const JSONValue& options);

}  // namespace vx::AutoPolishOptions
