#include "mcp/Project/ProjectPatch.h"

namespace vx::ProjectPatch {

std::expected<Result, MCPToolError> apply(const JSONValue&, const DemoProject&, Date) {
  return std::unexpected(MCPToolError{MCPErrorCode::invalidPatch, "Patching is not available yet."});
}

std::expected<Result, MCPToolError> apply(const JSONValue& patch, const DemoProject& project) {
  return apply(patch, project, std::chrono::system_clock::now());
}

JSONValue merge(const JSONValue&, const JSONValue& patch) { return patch; }

std::string describe(const DecodingError& error) { return error.describe(); }

}  // namespace vx::ProjectPatch
