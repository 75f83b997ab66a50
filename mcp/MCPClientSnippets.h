#pragma once
// The texts that register the bridge with an MCP client: the settings pane copies them, and the
// bridge's own "--help" prints them for its path.

#include <filesystem>
#include <string>
#include <string_view>

namespace vx::MCPClientSnippets {

// The path as one word for a POSIX shell: single-quoted, each ' written as '\''.
std::string shellQuoted(std::string_view text);
// "claude mcp add vexmara -- " and the quoted path.
std::string claudeCodeSnippet(const std::filesystem::path& bridge);
// {"mcpServers":{"vexmara":{"command":"<path>"}}}, written by the JSON writer: the file Claude
// Desktop and Cursor read.
std::string desktopSnippet(const std::filesystem::path& bridge);
// {"servers":{"vexmara":{"command":"<path>","type":"stdio"}}}: VS Code's mcp.json.
std::string vsCodeSnippet(const std::filesystem::path& bridge);

}  // namespace vx::MCPClientSnippets
