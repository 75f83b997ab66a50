#include "bridge/AppLauncher.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <system_error>

#include "core/Util/DetachedSpawn.h"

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

}  // namespace

std::string applicationPath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path() / applicationName).string();
}

std::expected<void, LaunchError> launch(const std::string& path) {
  if (::access(path.c_str(), X_OK) != 0)
    return std::unexpected(LaunchError{LaunchError::Kind::notFound, path});

  // The pid is not kept: the bridge ignores SIGCHLD, so the system reaps the application.
  const std::array<std::string, 2> arguments{path, std::string(launchArgument)};
  if (auto started = DetachedSpawn::start(path, arguments); !started)
    return std::unexpected(LaunchError{LaunchError::Kind::spawnFailed, path, started.error().code});
  return {};
}

}  // namespace AppLauncher
}  // namespace vx
