#include "mcp/MCPToolCaller.h"

#include "mcp/ToolResult.h"

namespace vx {

MCPToolCaller::ResultText MCPToolCaller::callText(const std::string& tool, const JSONValue& arguments,
                                                  const std::string& client, const Progress& progress,
                                                  std::stop_token cancelled) {
  const JSONValue result = call(tool, arguments, client, progress, cancelled);
  auto text = result.data();
  if (!text) {
    // A result that cannot be written must still reach the agent, as a failure.
    text = ToolResult::failure(MCPToolError(MCPErrorCode::failed,
                                            "The tool's result couldn't be written as JSON. " + text.error().message()))
               .data();
  }
  ResultText written;
  written.size = text->size();
  written.text = std::move(*text);
  return written;
}

}  // namespace vx
