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

bool isAbsolute(std::optional<std::string_view> value) {
  return value && !value->empty() && value->front() == '/';
}

std::optional<std::filesystem::path> userDatabaseHome() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return std::filesystem::path(found->pw_dir);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> forEnvironment(std::optional<std::string_view> xdgDataHome,
                                                    std::optional<std::string_view> home,
                                                    std::optional<std::string_view> runtimeDir,
                                                    std::optional<std::filesystem::path> databaseHome) {
  // The base directory rules ignore a relative XDG_DATA_HOME.
  if (isAbsolute(xdgDataHome)) return std::filesystem::path(*xdgDataHome) / relativePath;
  if (isAbsolute(home)) return std::filesystem::path(*home) / ".local/share" / relativePath;
  if (databaseHome && databaseHome->is_absolute()) return *databaseHome / ".local/share" / relativePath;
  // The runtime folder is the user's own (mode 0700), unlike a temporary folder every user can write.
  if (isAbsolute(runtimeDir)) return std::filesystem::path(*runtimeDir) / relativePath;
  return std::nullopt;
}

std::optional<std::filesystem::path> defaultPath() {
  return forEnvironment(variable("XDG_DATA_HOME"), variable("HOME"), variable("XDG_RUNTIME_DIR"),
                        userDatabaseHome());
}

}  // namespace vx::MCPSocketPath
