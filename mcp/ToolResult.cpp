#include "mcp/ToolResult.h"

#include <fmt/format.h>

#include <string>

#include "core/Util/Data.h"
#include "mcp/JSONSize.h"

namespace vx::ToolResult {

namespace {
JSONValue textBlock(std::string text) {
  return JSONValue::object({{"type", "text"}, {"text", std::move(text)}});
}

JSONValue okWithText(const JSONValue& value, std::string_view summary, bool pretty) {
  std::string text(summary);
  text += "\n\n";
  // The writer only ever produces UTF-8, so a failed write is the one way to an empty JSON text.
  if (auto json = value.data(pretty)) text += *json;
  return JSONValue::object({
      {"content", JSONValue::array({textBlock(std::move(text))})},
      {"structuredContent", value},
      {"isError", false},
  });
}

}  // namespace

JSONValue ok(const JSONValue& value, std::string_view summary) { return okMeasured(value, summary).result; }

Measured okMeasured(const JSONValue& value, std::string_view summary) {
  Measured measured{okWithText(value, summary, true), std::nullopt};
  measured.bytes = sizeWithinLimit(measured.result);
  // Indentation can take more room than the data itself (a list of rectangles deep in the project).
  if (!measured.bytes) {
    measured.result = okWithText(value, summary, false);
    measured.bytes = sizeWithinLimit(measured.result);
  }
  return measured;
}

std::optional<std::size_t> sizeWithinLimit(const JSONValue& result) {
  return JSONSize::compact(result, kMostBytes);
}

std::string megabytes(std::size_t bytes) {
  return fmt::format("{:.1f} MB", static_cast<double>(bytes) / static_cast<double>(std::size_t{1} << 20));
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
