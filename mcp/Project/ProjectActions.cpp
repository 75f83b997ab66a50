#include "mcp/Project/ProjectActions.h"

#include <algorithm>

namespace vx::ProjectActions {

bool isPure(std::string_view action) { return std::ranges::find(pureActions, action) != pureActions.end(); }

std::expected<std::string, MCPToolError> run(std::string_view, const JSONValue&, DemoProject&) {
  return std::unexpected(MCPToolError{MCPErrorCode::failed, "Actions are not available yet."});
}

std::expected<TimelineOp, MCPToolError> timelineOp(const JSONValue&) {
  return std::unexpected(
      MCPToolError{MCPErrorCode::invalidArguments, "op must be trim, cut, speed, split, mute or volume."});
}

std::expected<void, MCPToolError> apply(const TimelineOp&, DemoProject&) {
  return std::unexpected(MCPToolError{MCPErrorCode::failed, "Timeline operations are not available yet."});
}

std::expected<TimeRange, MCPToolError> range(double, double, const DemoProject&) {
  return std::unexpected(MCPToolError{MCPErrorCode::failed, "Timeline operations are not available yet."});
}

}  // namespace vx::ProjectActions
