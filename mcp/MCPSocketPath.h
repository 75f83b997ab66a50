#pragma once
// Where the application's agent socket lives, so that the application (which listens) and the
// bridge (which connects) find the same file: "Vexmara/mcp.sock" in the user's data folder.

#include <filesystem>
#include <optional>
#include <string_view>

namespace vx::MCPSocketPath {

inline constexpr std::string_view relativePath = "Vexmara/mcp.sock";

// $XDG_DATA_HOME/Vexmara/mcp.sock; $XDG_DATA_HOME defaults to ~/.local/share.
std::filesystem::path defaultPath();

// The same rule for given variables (nothing for an unset one): an absolute XDG_DATA_HOME wins;
// otherwise HOME/.local/share; without a usable HOME, the home folder of the user database.
std::filesystem::path forEnvironment(std::optional<std::string_view> xdgDataHome,
                                     std::optional<std::string_view> home);

}  // namespace vx::MCPSocketPath
