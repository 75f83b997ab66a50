#include "mcp/Handler/ProjectReply.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "mcp/JSONSize.h"
#include "mcp/ToolResult.h"

namespace vx::ProjectReply {
namespace {

constexpr std::size_t kPartsNamed = 3;

std::size_t sizeOf(const JSONValue& value) { return JSONSize::compact(value, SIZE_MAX).value_or(SIZE_MAX); }

// The largest top-level members of the view, largest first.
std::string largestParts(const JSONValue& view) {
  std::vector<std::pair<std::size_t, std::string_view>> parts;
  if (const JSONValue::Object* members = view.asObject()) {
    for (const auto& [key, member] : *members) parts.emplace_back(sizeOf(member), key);
  }
  std::ranges::sort(parts, [](const auto& a, const auto& b) { return a.first > b.first; });
  if (parts.size() > kPartsNamed) parts.resize(kPartsNamed);
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
    text += fmt::format("{} ({})", parts[i].second, ToolResult::megabytes(parts[i].first));
  }
  return text;
}

}  // namespace

std::optional<JSONValue> ifItFits(const JSONValue& data, std::string_view summary) {
  ToolResult::Measured measured = ToolResult::okMeasured(data, summary);
  if (!measured.bytes) return std::nullopt;
  return std::move(measured.result);
}

std::string tooLarge(const JSONValue& data, std::string_view summary, const JSONValue& view) {
  return fmt::format(
      "with the project in it the reply would be {}, more than the {} one reply can carry; most of the "
      "project "
      "is {}",
      ToolResult::megabytes(sizeOf(ToolResult::ok(data, summary))),
      ToolResult::megabytes(ToolResult::kMostBytes), largestParts(view));
}

MCPToolError cannotShow(const JSONValue& view, std::string_view summary) {
  return MCPToolError(
      MCPErrorCode::failed,
      fmt::format("The project can't be shown: {}. Leave some of that out with edit_project (a "
                  "key set to null goes back to its default).",
                  tooLarge(view, summary, view)));
}

bool grew(const JSONValue& before, const JSONValue& after) { return sizeOf(after) > sizeOf(before); }

}  // namespace vx::ProjectReply
