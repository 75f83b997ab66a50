#include "app/Home/Relaunch.h"

#include <vector>

#include <fmt/format.h>

#include "app/Model/ProgramFiles.h"

namespace vx::Relaunch {

std::optional<std::string> ownProgram() {
  const auto launcher = ProgramFiles::ownLauncher();
  if (!launcher) return std::nullopt;
  return launcher->string();
}

std::expected<pid_t, DetachedSpawnError> start(const std::string& program, pid_t pid) {
  const std::vector<std::string> argv = {std::string(kShell), "-c",    std::string(kScript),
                                         "vexmara-relaunch",  program, fmt::format("{}", pid)};
  return DetachedSpawn::start(std::string(kShell), argv);
}

}  // namespace vx::Relaunch
