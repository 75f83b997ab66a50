#include "app/Agent/MCPPanelState.h"

#include "mcp/JSONValue.h"

namespace vx::MCPPanelState {

namespace {
constexpr const char* kBridgeName = "vexmara-mcp";
}

std::filesystem::path bridgePath(const std::filesystem::path& executable) {
  return executable.parent_path() / kBridgeName;
}

std::filesystem::path bridgePath() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::path(kBridgeName);
  return bridgePath(executable);
}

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

std::string copyLabel(std::string_view title, const std::optional<std::string>& copied) {
  if (copied && *copied == title) return "Copied";
  return "Copy for " + std::string(title);
}

std::vector<Row> rows(const std::vector<ConsentClient>& clients) {
  std::vector<Row> out;
  for (const bool allowed : {true, false}) {
    for (const auto& client : clients) {
      if (client.allowed == allowed)
        out.push_back({client.name, client.program, allowed ? kAllowed : kNotAllowed});
    }
  }
  return out;
}

}  // namespace vx::MCPPanelState
