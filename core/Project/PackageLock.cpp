#include "core/Project/PackageLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vx {

namespace {

int openFolder(const std::filesystem::path& folder) {
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int lockWith(int fd, int operation) {
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

PackageLock PackageLock::shared(const std::filesystem::path& folder) {
  const int fd = openFolder(folder);
  if (fd >= 0) (void)lockWith(fd, LOCK_SH);
  return PackageLock(fd);
}

std::optional<PackageLock> PackageLock::tryExclusive(const std::filesystem::path& folder) {
  const int fd = openFolder(folder);
  if (fd < 0) return std::nullopt;
  if (lockWith(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return PackageLock(fd);
}

PackageLock::PackageLock(PackageLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

PackageLock::~PackageLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vx
