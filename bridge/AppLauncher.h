#pragma once
// Starting the application beside the bridge when no one listens on the socket, and watching it
// while the call that started it waits for it to listen.

#include <sys/types.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/BridgeCaller.h"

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

// The launched program, its standard error kept in memory (its first 64 KiB; later writes fail
// and are dropped, as /dev/null would drop them) so that a program that ends at once can say why.
class LaunchedApp final : public StartedApp {
 public:
  LaunchedApp(pid_t pid, int errors) : pid_(pid), errors_(errors) {}
  ~LaunchedApp() override;
  LaunchedApp(const LaunchedApp&) = delete;
  LaunchedApp& operator=(const LaunchedApp&) = delete;

  // "Vexmara ended as it started: <the line of its standard error that names the cause>"
  // (LaunchReason), or with its exit status or signal when it wrote nothing; nothing while it runs
  // or when it ended with status 0 (it handed its launch to a copy already starting).
  std::optional<std::string> failure() override;

 private:
  pid_t pid_;
  int errors_;
  bool ended_ = false;
};

namespace AppLauncher {

inline constexpr std::string_view launchArgument = "--mcp-launch";

// "vexmara" in the folder of this process's own executable (symbolic links resolved).
std::string applicationPath();

// Starts the executable with the one argument "--mcp-launch", detached from the bridge: in a
// session of its own, with /dev/null as standard input and output (the bridge's belong to its MCP
// client), its standard error kept in memory, no other descriptor, default signal handling and no
// blocked signals. Returns once the program has been executed or has failed to be.
std::expected<std::unique_ptr<LaunchedApp>, LaunchError> launch(const std::string& path);

}  // namespace AppLauncher
}  // namespace vx
