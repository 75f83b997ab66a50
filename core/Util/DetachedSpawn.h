#pragma once
// Starting a program that runs on by itself, holding nothing of ours: no descriptor beyond /dev/null
// on its standard streams, no blocked or ignored signal, no share in our session or terminal.

#include <sys/types.h>

#include <expected>
#include <span>
#include <string>

namespace vx {

struct DetachedSpawnError {
  enum class Kind {
    // The program was not named by an absolute path.
    relativePath,
    // posix_spawn refused or the program could not be executed.
    startFailed,
  };

  Kind kind = Kind::startFailed;
  // The errno of the failure (EINVAL for a relative path).
  int code = 0;

  // "the program is not named by an absolute path", "Exec format error"
  std::string message() const;

  bool operator==(const DetachedSpawnError&) const = default;
};

namespace DetachedSpawn {

// Starts `program`, an absolute path (PATH is never searched), with `argv` as its whole argument
// list (argv[0] included; `program` when empty) and this process's environment, in a session of its
// own, with /dev/null as its standard streams, every other descriptor closed, every signal at its
// default and none blocked. Returns the child's pid once it has been executed; collecting its exit
// is the caller's. `standardError`, when not -1, is the program's standard error in place of
// /dev/null (the caller's record of why a program that ends at once ended).
std::expected<pid_t, DetachedSpawnError> start(const std::string& program, std::span<const std::string> argv,
                                               int standardError = -1);

}  // namespace DetachedSpawn
}  // namespace vx
