#pragma once
// What the agent settings panel shows and copies: its texts, the registration snippets for the
// bridge's path, the copy buttons' labels and the client rows.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Agent/ConsentClient.h"

namespace vx::MCPPanelState {

inline constexpr const char* kToggle = "Let AI agents control Vexmara";
inline constexpr const char* kDescription =
    "Claude Code, Claude Desktop, Cursor and other MCP clients can record, edit and export.";
inline constexpr const char* kClaudeCode = "Claude Code";
inline constexpr const char* kDesktopClients = "Claude Desktop / Cursor";
inline constexpr const char* kVSCode = "VS Code";
inline constexpr const char* kAllowed = "Allowed";
inline constexpr const char* kNotAllowed = "Not allowed";
inline constexpr const char* kForget = "Forget";

// The bridge beside the running executable (the folder of /proc/self/exe).
std::filesystem::path bridgePath(const std::filesystem::path& executable);
std::filesystem::path bridgePath();

// "Copied" for the button pressed last, else "Copy for " and its title.
std::string copyLabel(std::string_view title, const std::optional<std::string>& copied);

struct Row {
  std::string name;
  std::string program;
  std::string status;
  bool operator==(const Row&) const = default;
};
// Allowed clients first, then refused ones, each oldest first.
std::vector<Row> rows(const std::vector<ConsentClient>& clients);

}  // namespace vx::MCPPanelState
