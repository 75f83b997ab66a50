#include "platform/system/SettingsLauncher.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "core/Util/DetachedSpawn.h"

namespace vx {

std::string SettingsLaunchError::message() const {
  switch (kind_) {
    case Kind::noSettingsApplication:
      return "Could not open Settings: this desktop has no settings application.";
    case Kind::startFailed:
      return "Could not open Settings: " + detail_ + ".";
  }
  return {};
}

namespace SettingsLauncher {
namespace {

std::optional<std::filesystem::path> findProgram(std::string_view name, std::string_view searchPath) {
  while (true) {
    const auto colon = searchPath.find(':');
    const std::string_view folder = searchPath.substr(0, colon);
    if (!folder.empty()) {
      // A relative entry counts from the current folder, as in a shell; the program is started by
      // its absolute path.
      std::error_code error;
      const std::filesystem::path candidate = std::filesystem::absolute(folder, error) / name;
      if (!error && ::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate))
        return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    searchPath.remove_prefix(colon + 1);
  }
}

std::expected<void, SettingsLaunchError> start(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{program.filename().string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const auto pid = DetachedSpawn::start(program.string(), argv);
  if (!pid) return std::unexpected(SettingsLaunchError::startFailed(pid.error().message()));
  // The settings application outlives the call; someone must still collect its exit.
  std::thread([pid = *pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

}  // namespace

std::expected<void, SettingsLaunchError> open(std::string_view gnomePanel, std::string_view searchPath) {
  struct Candidate {
    std::string_view program;
    std::vector<std::string> arguments;
  };
  const Candidate candidates[] = {
      {"gnome-control-center", {std::string(gnomePanel)}},
      {"systemsettings", {}},
      {"systemsettings5", {}},
  };
  for (const auto& candidate : candidates) {
    if (const auto program = findProgram(candidate.program, searchPath))
      return start(*program, candidate.arguments);
  }
  return std::unexpected(SettingsLaunchError::noSettingsApplication());
}

std::expected<void, SettingsLaunchError> open(std::string_view gnomePanel) {
  const char* path = std::getenv("PATH");
  return open(gnomePanel, path ? path : "/usr/local/bin:/usr/bin:/bin");
}

}  // namespace SettingsLauncher
}  // namespace vx
