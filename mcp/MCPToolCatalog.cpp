#include "mcp/MCPToolCatalog.h"

namespace vx::MCPToolCatalog {
std::span<const MCPTool> all() { return {}; }
JSONValue listJSON() { return JSONValue::object({{"tools", JSONValue::array({})}}); }
const MCPTool* named(std::string_view) { return nullptr; }
}  // namespace vx::MCPToolCatalog
