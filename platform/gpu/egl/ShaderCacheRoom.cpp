#include "platform/gpu/ShaderCacheRoom.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/Util/FileDescriptor.h"

namespace vx::ShaderCacheRoom {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCacheFolderName = "mesa_shader_cache";
// The index the driver maps: the cache's size, then 65,536 keys of 20 bytes.
constexpr off_t kIndexBytes = 8 + 65536 * 20;

std::optional<fs::path> absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return fs::path(value);
}

bool switchedOn(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return false;
  const std::string_view v = value;
  return v == "1" || v == "true" || v == "yes" || v == "TRUE" || v == "y";
}

std::optional<fs::path> passwdHome() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/')
    return fs::path(found->pw_dir);
  return std::nullopt;
}

// The free bytes of the disk that holds `path`, asked of the nearest folder of it that exists.
std::optional<std::uintmax_t> freeBytes(fs::path path) {
  for (;;) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) == 0) return std::uintmax_t{info.f_bavail} * info.f_frsize;
    if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
    if (!path.has_relative_path()) return std::nullopt;
    path = path.parent_path();
  }
}

}  // namespace

std::optional<fs::path> cacheFolder() {
  if (auto named = absoluteVariable("MESA_SHADER_CACHE_DIR")) return *named / kCacheFolderName;
  if (auto named = absoluteVariable("MESA_GLSL_CACHE_DIR")) return *named / kCacheFolderName;
  if (auto cache = absoluteVariable("XDG_CACHE_HOME")) return *cache / kCacheFolderName;
  if (auto home = passwdHome()) return *home / ".cache" / kCacheFolderName;
  return std::nullopt;
}

bool hasRoom(const fs::path& folder) {
  const fs::path index = folder / "index";
  const FileDescriptor fd(::open(index.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.valid()) {
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // A sparse index (the driver sizes it without writing it) gets its blocks now, while a full
    // disk can still say no; the driver then writes into blocks that are there.
    return ::posix_fallocate(fd.get(), 0, std::max<off_t>(info.st_size, kIndexBytes)) == 0;
  }
  if (errno != ENOENT) return false;
  const auto room = freeBytes(folder);
  return room && *room >= kNeededBytes;
}

bool settle() {
  if (switchedOn("MESA_SHADER_CACHE_DISABLE") || switchedOn("MESA_GLSL_CACHE_DISABLE")) return false;
  // Without XDG_CACHE_HOME the driver looks in the password database's home; the home folder of
  // the environment is checked too, where a person's setup may lead it.
  std::vector<fs::path> folders;
  if (auto folder = cacheFolder()) folders.push_back(*folder);
  if (!absoluteVariable("MESA_SHADER_CACHE_DIR") && !absoluteVariable("MESA_GLSL_CACHE_DIR") &&
      !absoluteVariable("XDG_CACHE_HOME")) {
    if (auto home = absoluteVariable("HOME")) folders.push_back(*home / ".cache" / kCacheFolderName);
  }
  for (const fs::path& folder : folders) {
    if (hasRoom(folder)) continue;
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    return true;
  }
  return false;
}

}  // namespace vx::ShaderCacheRoom
