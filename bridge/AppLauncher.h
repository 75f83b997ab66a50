#pragma once
// Starting the application beside the bridge when no one listens on the socket.

#include <expected>
#include <string>
#include <string_view>

namespace vx {

struct LaunchError {
  enum class Kind { notFound, spawnFailed };

  Kind kind = Kind::notFound;
  std::string path;
  int code = 0;

  // "/usr/lib/vexmara/vexmara not found", "launch failed: Exec format error"
  std::string message() const;

  bool operator==(const LaunchError&) const = default;
};

namespace AppLauncher {

inline constexpr std::string_view launchArgument = "--mcp-launch";

// "vexmara" in the folder of this process's own executable (symbolic links resolved).
std::string applicationPath();

// Starts the executable with the one argument "--mcp-launch", detached from the bridge: in a
// session of its own, with /dev/null in place of the standard streams (the bridge's belong to its
// MCP client) and no other descriptor, default signal handling and no blocked signals. Returns once the
// program has been executed or has failed to be.
std::expected<void, LaunchError> launch(const std::string& path);

}  // namespace AppLauncher
}  // namespace vx
