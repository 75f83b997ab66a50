#include "mcp/ToolResult.h"

#include <string>

#include "core/Util/Data.h"

namespace vx::ToolResult {

namespace {
JSONValue textBlock(std::string text) {
  return JSONValue::object({{"type", "text"}, {"text", std::move(text)}});
}
}  // namespace

JSONValue ok(const JSONValue& value, std::string_view summary) {
  std::string text(summary);
  text += "\n\n";
  // The writer only ever produces UTF-8, so a failed write is the one way to an empty JSON text.
  if (auto json = value.data(true)) text += *json;
  return JSONValue::object({
      {"content", JSONValue::array({textBlock(std::move(text))})},
      {"structuredContent", value},
      {"isError", false},
  });
}

JSONValue failure(const MCPToolError& error) {
  const std::string_view code = rawValue(error.code);
  std::string text(code);
  text += ": ";
  text += error.message;
  return JSONValue::object({
      {"content", JSONValue::array({textBlock(std::move(text))})},
      {"structuredContent", JSONValue::object({{"code", code}, {"message", error.message}})},
      {"isError", true},
  });
}

JSONValue image(const std::vector<std::uint8_t>& png, std::string_view caption) {
  return JSONValue::object({
      {"content",
       JSONValue::array({
           JSONValue::object({{"type", "image"}, {"mimeType", "image/png"}, {"data", Base64::encode(png)}}),
           textBlock(std::string(caption)),
       })},
      {"isError", false},
  });
}

}  // namespace vx::ToolResult
