#pragma once
// The three shapes in which every tool answers: success with data, failure, and a picture. Each
// is an MCP tool-result object with "content" blocks and "isError".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/JSONValue.h"
#include "mcp/MCPToolError.h"

namespace vx::ToolResult {

// The most a result may take as compact JSON. The official MCP client refuses a message beyond
// 10 MiB and closes, counting what else came in the same read; the rest is room for that and for
// the message around the result.
constexpr std::size_t kMostBytes = std::size_t{8} << 20;

// {"content": [{"type": "text", "text": summary + "\n\n" + pretty JSON of value}],
//  "structuredContent": value, "isError": false}. A value that cannot be written leaves the JSON
// text empty; the session then turns the whole result into a failure. When pretty text would take
// the result beyond kMostBytes, the text is compact JSON instead.
JSONValue ok(const JSONValue& value, std::string_view summary);

// The same with the compact size it was measured at: none when even compact text takes it beyond
// kMostBytes. For callers that must know whether it fits, without measuring it again.
struct Measured {
  JSONValue result;
  std::optional<std::size_t> bytes;
};
Measured okMeasured(const JSONValue& value, std::string_view summary);

// The compact size of a result, when it is within kMostBytes.
std::optional<std::size_t> sizeWithinLimit(const JSONValue& result);
// "12.7 MB": a size as an agent reads it, in mebibytes with one decimal, without the locale.
std::string megabytes(std::size_t bytes);

// {"content": [{"type": "text", "text": "<code>: <message>"}],
//  "structuredContent": {"code": ..., "message": ...}, "isError": true}.
JSONValue failure(const MCPToolError& error);

// {"content": [{"type": "image", "mimeType": "image/png", "data": <Base64>},
//              {"type": "text", "text": caption}], "isError": false}.
JSONValue image(const std::vector<std::uint8_t>& png, std::string_view caption);

}  // namespace vx::ToolResult
