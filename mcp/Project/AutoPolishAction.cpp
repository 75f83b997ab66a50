#include "mcp/Project/AutoPolishAction.h"

namespace vx::AutoPolishAction {

std::expected<std::string, MCPToolError> run(const JSONValue&, DemoProject&) {
  return std::unexpected(MCPToolError{MCPErrorCode::failed, "Auto Polish is not available yet."});
}

}  // namespace vx::AutoPolishAction
