#include "mcp/MCPClientSnippets.h"

#include "mcp/JSONValue.h"

namespace vx::MCPClientSnippets {

std::string shellQuoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += "'";
  return out;
}

std::string claudeCodeSnippet(const std::filesystem::path& bridge) {
  return "claude mcp add vexmara -- " + shellQuoted(bridge.string());
}

std::string desktopSnippet(const std::filesystem::path& bridge) {
  const JSONValue value = JSONValue::object(
      {{"mcpServers", JSONValue::object({{"vexmara", JSONValue::object({{"command", bridge.string()}})}})}});
  return value.data().value_or(std::string());
}

std::string vsCodeSnippet(const std::filesystem::path& bridge) {
  const JSONValue value = JSONValue::object(
      {{"servers", JSONValue::object({{"vexmara", JSONValue::object({{"type", "stdio"},
                                                                     {"command", bridge.string()}})}})}});
  return value.data().value_or(std::string());
}

}  // namespace vx::MCPClientSnippets
