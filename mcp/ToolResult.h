#pragma once
// The three shapes in which every tool answers: success with data, failure, and a picture. Each
// is an MCP tool-result object with "content" blocks and "isError".

#include <cstdint>
#include <string_view>
#include <vector>

#include "mcp/JSONValue.h"
#include "mcp/MCPToolError.h"

namespace vx::ToolResult {

// {"content": [{"type": "text", "text": summary + "\n\n" + pretty JSON of value}],
//  "structuredContent": value, "isError": false}. A value that cannot be written leaves the JSON
// text empty; the session then turns the whole result into a failure.
JSONValue ok(const JSONValue& value, std::string_view summary);

// {"content": [{"type": "text", "text": "<code>: <message>"}],
//  "structuredContent": {"code": ..., "message": ...}, "isError": true}.
JSONValue failure(const MCPToolError& error);

// {"content": [{"type": "image", "mimeType": "image/png", "data": <Base64>},
//              {"type": "text", "text": caption}], "isError": false}.
JSONValue image(const std::vector<std::uint8_t>& png, std::string_view caption);

}  // namespace vx::ToolResult
