#pragma once
// What "vexmara-mcp --help" and "--version" print: what the bridge is and how a client registers it.

#include <filesystem>
#include <string>
#include <string_view>

namespace vx::BridgeUsage {

// The help text for the bridge at `bridge`, ending in a new line.
std::string help(const std::filesystem::path& bridge);
// "vexmara-mcp 0.1.0" and the licence notice, each line ending in a new line.
std::string version(std::string_view version);

}  // namespace vx::BridgeUsage
