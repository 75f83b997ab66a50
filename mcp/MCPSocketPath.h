#pragma once
// Where the application's agent socket lives, so that the application (which listens) and the
// bridge (which connects) find the same file: "Vexmara/mcp.sock" in the user's data folder.

#include <filesystem>
#include <optional>
#include <string_view>

namespace vx::MCPSocketPath {

inline constexpr std::string_view relativePath = "Vexmara/mcp.sock";
inline constexpr std::string_view noFolderMessage =
    "Can't find a private folder for Vexmara's socket: set HOME or XDG_RUNTIME_DIR.";

// $XDG_DATA_HOME/Vexmara/mcp.sock; $XDG_DATA_HOME defaults to ~/.local/share. Nothing when the
// user has no home folder and no runtime folder (noFolderMessage says so).
std::optional<std::filesystem::path> defaultPath();

// The same rule for given values (nothing for an unset one): an absolute XDG_DATA_HOME wins;
// otherwise HOME/.local/share; otherwise the home folder of the user database; otherwise an
// absolute XDG_RUNTIME_DIR itself. Never a folder that other users share, such as /tmp.
std::optional<std::filesystem::path> forEnvironment(std::optional<std::string_view> xdgDataHome,
                                                    std::optional<std::string_view> home,
                                                    std::optional<std::string_view> runtimeDir,
                                                    std::optional<std::filesystem::path> databaseHome);

}  // namespace vx::MCPSocketPath
