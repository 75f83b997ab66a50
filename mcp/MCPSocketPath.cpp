#include "mcp/MCPSocketPath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vx::MCPSocketPath {

namespace {

std::optional<std::string_view> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

std::filesystem::path userDatabaseHome() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  // No home anywhere: the socket still needs a place; its mode and the peer check keep it private.
  return std::filesystem::temp_directory_path();
}

}  // namespace

std::filesystem::path forEnvironment(std::optional<std::string_view> xdgDataHome,
                                     std::optional<std::string_view> home) {
  // The base directory rules ignore a relative XDG_DATA_HOME.
  if (xdgDataHome && !xdgDataHome->empty() && xdgDataHome->front() == '/') {
    return std::filesystem::path(*xdgDataHome) / relativePath;
  }
  const std::filesystem::path base =
      home && !home->empty() && home->front() == '/' ? std::filesystem::path(*home) : userDatabaseHome();
  return base / ".local/share" / relativePath;
}

std::filesystem::path defaultPath() { return forEnvironment(variable("XDG_DATA_HOME"), variable("HOME")); }

}  // namespace vx::MCPSocketPath
