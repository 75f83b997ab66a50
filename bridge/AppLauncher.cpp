#include "bridge/AppLauncher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace vx {

std::string LaunchError::message() const {
  switch (kind) {
    case Kind::notFound:
      return path + " not found";
    case Kind::spawnFailed:
      return "launch failed: " + std::system_category().message(code);
  }
  return {};
}

namespace AppLauncher {
namespace {

constexpr const char* applicationName = "vexmara";

// The spawn attributes and file actions, released on every path out of launch.
struct SpawnSetup {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

std::string applicationPath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path() / applicationName).string();
}

std::expected<void, LaunchError> launch(const std::string& path) {
  if (::access(path.c_str(), X_OK) != 0)
    return std::unexpected(LaunchError{LaunchError::Kind::notFound, path});

  SpawnSetup setup;
  // The bridge ignores SIGPIPE and SIGCHLD; ignored signals would otherwise stay ignored in the
  // application.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &noneBlocked);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Nor anything else the agent host left open in the bridge: a long-lived application holding the
  // host's pipes would keep them from ending.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

  std::string program = path;
  std::string argument{launchArgument};
  std::array<char*, 3> arguments{program.data(), argument.data(), nullptr};
  pid_t child = 0;
  // posix_spawn, not posix_spawnp: the path is absolute and PATH is never searched.
  const int result =
      posix_spawn(&child, path.c_str(), &setup.actions, &setup.attributes, arguments.data(), environ);
  if (result != 0) return std::unexpected(LaunchError{LaunchError::Kind::spawnFailed, path, result});
  return {};
}

}  // namespace AppLauncher
}  // namespace vx
