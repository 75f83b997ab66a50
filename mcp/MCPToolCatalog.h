#pragma once
// The fixed list of the agent tools, built once on first use and shared by every thread. The
// schemas are advertised only; the tool handler checks every argument itself.

#include <span>
#include <string_view>

#include "mcp/JSONValue.h"
#include "mcp/MCPTool.h"
#include "mcp/MCPToolError.h"
#include "mcp/MCPToolName.h"

namespace vx::MCPToolCatalog {

// Every tool, in the order of MCPToolName.
std::span<const MCPTool> all();

// {"tools": [listing of every tool, in order]}: the answer to tools/list.
JSONValue listJSON();

// The entry whose name equals `name` exactly (case-sensitive, untrimmed), or nothing.
const MCPTool* named(std::string_view name);

// The failure for a name that is not in the catalog: invalidArguments, "Unknown tool "<name>".".
MCPToolError unknownTool(std::string_view name);

}  // namespace vx::MCPToolCatalog
