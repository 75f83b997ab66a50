#pragma once
// Starting the application again once the running one has gone: a shell, detached from us, waits
// (bounded) until our process has ended, then 0.6 s more, then executes the program. The program's
// path and our pid reach the shell as positional parameters, never inside its command text, so no
// character of the path can change what the shell does. Should our process outlive the wait, the new
// one finds the first still holding the one-instance lock and hands over to it.

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/Util/DetachedSpawn.h"

namespace vx::Relaunch {

// $1 is the program, $2 the pid to wait for. A process that has ended but is not yet collected by
// its parent (a zombie) counts as gone. At most 200 checks 0.1 s apart.
inline constexpr std::string_view kScript =
    "i=0; "
    "while [ \"$i\" -lt 200 ]; do "
    "state=$(sed -n 's/.*) \\(.\\).*/\\1/p' \"/proc/$2/stat\" 2>/dev/null); "
    "case \"$state\" in ''|Z|X) break ;; esac; "
    "sleep 0.1; i=$((i+1)); "
    "done; "
    "sleep 0.6; "
    "exec \"$1\"";
inline constexpr std::string_view kShell = "/bin/sh";

// The program a person starts to get this one again (ProgramFiles::ownLauncher).
std::optional<std::string> ownProgram();

// Starts the waiting shell for `program` and `pid`; gives the shell's pid.
std::expected<pid_t, DetachedSpawnError> start(const std::string& program, pid_t pid);

}  // namespace vx::Relaunch
