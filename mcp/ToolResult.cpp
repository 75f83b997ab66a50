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

JSONValue okWithText(JSONValue value, std::string text) {
  return JSONValue::object({
      {"content", JSONValue::array({textBlock(std::move(text))})},
      {"structuredContent", std::move(value)},
      {"isError", false},
  });
}

// The compact size of okWithText(value, text), from the compact size of `value` (known from its
// writing) and the text's own, without walking the value again: the result with an empty text and a
// null value, less those two, plus the two themselves.
std::size_t resultBytes(std::string_view text, std::size_t valueBytes) {
  const std::size_t frame = *JSONSize::compact(okWithText(JSONValue(), std::string()), SIZE_MAX) -
                            JSONSize::ofString("") - *JSONSize::compact(JSONValue(), SIZE_MAX);
  const std::size_t textBytes = JSONSize::ofString(text);
  return valueBytes > SIZE_MAX - frame - textBytes ? SIZE_MAX : frame + textBytes + valueBytes;
}

}  // namespace

JSONValue ok(const JSONValue& value, std::string_view summary) { return okMeasured(value, summary).result; }

Measured okMeasured(const JSONValue& value, std::string_view summary) {
  // Indentation can take more room than the data itself (a list of rectangles deep in the project):
  // then the text is compact JSON.
  for (const bool pretty : {true, false}) {
    std::string text(summary);
    text += "\n\n";
    std::size_t valueBytes = 0;
    if (auto written = value.appendMeasuredData(text, {.pretty = pretty})) {
      valueBytes = *written;
    } else {
      // The writer only ever produces UTF-8, so a failed write is the one way to an empty JSON text.
      text.resize(summary.size() + 2);
      valueBytes = JSONSize::compact(value, SIZE_MAX).value_or(SIZE_MAX);
    }
    const std::size_t bytes = resultBytes(text, valueBytes);
    if (bytes <= kMostBytes || !pretty) {
      Measured measured{okWithText(value, std::move(text)), std::nullopt};
      if (bytes <= kMostBytes) measured.bytes = bytes;
      return measured;
    }
  }
  return {};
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
