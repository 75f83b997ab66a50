#include "bridge/BridgeUsage.h"

#include "core/Util/LicenceNotice.h"
#include "mcp/MCPClientSnippets.h"

namespace vx::BridgeUsage {

std::string help(const std::filesystem::path& bridge) {
  return "Usage: vexmara-mcp [--help | --version]\n"
         "vexmara-mcp is Vexmara's agent bridge, an MCP server for AI agents: it speaks the\n"
         "Model Context Protocol on standard input and output and relays every tool call to the\n"
         "running Vexmara. When Vexmara is not running, it starts the one beside itself,\n"
         "  " +
         (bridge.parent_path() / "vexmara").string() +
         "\n"
         "\n"
         "An MCP client starts it, not a person. Register it with Claude Code as\n"
         "  " +
         MCPClientSnippets::claudeCodeSnippet(bridge) +
         "\n"
         "with Claude Desktop, Cursor and other clients that read an mcpServers file, as\n"
         "  " +
         MCPClientSnippets::desktopSnippet(bridge) +
         "\n"
         "or, with VS Code, in its mcp.json as\n"
         "  " +
         MCPClientSnippets::vsCodeSnippet(bridge) +
         "\n"
         "Vexmara asks once per client before that client may control it.\n"
         "\n"
         "Options:\n"
         "  -h, --help     show this help and end\n"
         "  --version      show the version and end\n";
}

std::string version(std::string_view version) {
  return "vexmara-mcp " + std::string(version) + "\n" + std::string(LicenceNotice::kNotice);
}

}  // namespace vx::BridgeUsage
