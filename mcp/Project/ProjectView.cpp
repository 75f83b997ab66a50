#include "mcp/Project/ProjectView.h"

namespace vx::ProjectView {

std::expected<JSONValue, MCPToolError> make(const DemoProject&) {
  return std::unexpected(MCPToolError{MCPErrorCode::failed, "The project view is not available yet."});
}

}  // namespace vx::ProjectView
