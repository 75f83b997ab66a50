#include "core/Util/OpenFolderPath.h"

#include <unistd.h>

#include <climits>
#include <string>

#include <fmt/format.h>

namespace vx::OpenFolderPath {

std::optional<std::filesystem::path> current(int folderFD) {
  char target[PATH_MAX];
  const std::string link = fmt::format("/proc/self/fd/{}", folderFD);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return std::nullopt;
  const std::filesystem::path path(std::string(target, static_cast<std::size_t>(n)));
  if (!path.is_absolute() || path.native().ends_with(" (deleted)")) return std::nullopt;
  return path;
}

std::filesystem::path through(int folderFD, std::string_view name) {
  return std::filesystem::path(fmt::format("/proc/self/fd/{}", folderFD)) / std::string(name);
}

}  // namespace vx::OpenFolderPath
