#include "app/Home/Relaunch.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

namespace vx::Relaunch {

std::optional<std::string> ownProgram() {
  std::array<char, 4096> buffer{};
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::nullopt;
  std::string path(buffer.data(), static_cast<std::size_t>(length));
  // A program rebuilt while it ran reads "<path> (deleted)"; the new file at the path is the one to start.
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted)) {
    std::string original = path.substr(0, path.size() - kDeleted.size());
    std::error_code error;
    if (std::filesystem::exists(original, error)) path = std::move(original);
  }
  return path;
}

std::expected<pid_t, DetachedSpawnError> start(const std::string& program, pid_t pid) {
  const std::vector<std::string> argv = {std::string(kShell), "-c",    std::string(kScript),
                                         "vexmara-relaunch",  program, fmt::format("{}", pid)};
  return DetachedSpawn::start(std::string(kShell), argv);
}

}  // namespace vx::Relaunch
