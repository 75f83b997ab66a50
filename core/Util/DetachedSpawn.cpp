#include "core/Util/DetachedSpawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

extern char** environ;

namespace vx {

std::string DetachedSpawnError::message() const {
  switch (kind) {
    case Kind::relativePath:
      return "the program is not named by an absolute path";
    case Kind::startFailed:
      return std::system_category().message(code);
  }
  return {};
}

namespace DetachedSpawn {
namespace {

// The spawn attributes and file actions, released on every path out of start.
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

std::expected<pid_t, DetachedSpawnError> start(const std::string& program, std::span<const std::string> argv,
                                               int standardError) {
  if (!program.starts_with('/'))
    return std::unexpected(DetachedSpawnError{DetachedSpawnError::Kind::relativePath, EINVAL});

  SpawnSetup setup;
  // Signals we ignore (SIGPIPE, SIGCHLD) would otherwise stay ignored in the program, and the
  // calling thread's mask would be its mask.
  sigset_t defaults;
  sigfillset(&defaults);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &noneBlocked);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (standardError >= 0) {
    posix_spawn_file_actions_adddup2(&setup.actions, standardError, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // A long-lived program holding our sockets, pipes or recording files would keep them from ending
  // and their folders from being removed.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

  std::vector<std::string> copies(argv.begin(), argv.end());
  if (copies.empty()) copies.push_back(program);
  std::vector<char*> arguments;
  for (auto& argument : copies) arguments.push_back(argument.data());
  arguments.push_back(nullptr);

  pid_t child = 0;
  // posix_spawn, not posix_spawnp: PATH is never searched.
  const int result =
      posix_spawn(&child, program.c_str(), &setup.actions, &setup.attributes, arguments.data(), environ);
  if (result != 0) return std::unexpected(DetachedSpawnError{DetachedSpawnError::Kind::startFailed, result});
  return child;
}

}  // namespace DetachedSpawn
}  // namespace vx
