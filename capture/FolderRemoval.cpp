#include "capture/FolderRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace vx::FolderRemoval {

namespace {

// Working folders are flat; a tree deeper than this is refused rather than exhausting descriptors.
constexpr int kMaxDepth = 64;

std::error_code lastError() { return {errno, std::generic_category()}; }

std::optional<struct statx> mountStatus(int fd) {
  struct statx info {};
  if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &info) != 0) return std::nullopt;
  return info;
}

std::error_code removeTree(int parentFd, const std::string& name, int depth) {
  if (depth > kMaxDepth) return std::make_error_code(std::errc::too_many_symbolic_link_levels);
  const int fd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return lastError();
  if (!onSameMount(parentFd, fd)) {
    close(fd);
    return std::make_error_code(std::errc::cross_device_link);
  }
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const std::error_code error = lastError();
    close(fd);
    return error;
  }
  // Names first, removal after: the listing is not disturbed by the removals.
  std::vector<std::string> entries;
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entryName = entry->d_name;
    if (entryName != "." && entryName != "..") entries.emplace_back(entryName);
  }
  std::error_code error = errno != 0 ? lastError() : std::error_code{};
  for (const std::string& entry : entries) {
    if (error) break;
    struct stat info {};
    if (fstatat(fd, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) error = lastError();
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      error = removeTree(fd, entry, depth + 1);
      // Swapped for a link or a file since the check: remove that instead.
      if (error == std::errc::too_many_symbolic_link_levels || error == std::errc::not_a_directory) {
        error = unlinkat(fd, entry.c_str(), 0) == 0 ? std::error_code{} : lastError();
      }
    } else if (unlinkat(fd, entry.c_str(), 0) != 0) {
      error = errno == EISDIR ? removeTree(fd, entry, depth + 1) : lastError();
    }
    if (error == std::errc::no_such_file_or_directory) error.clear();
  }
  closedir(dir);
  if (error) return error;
  if (unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0) return lastError();
  return {};
}

}  // namespace

bool onSameMount(int parentFd, int childFd) {
  const auto parent = mountStatus(parentFd), child = mountStatus(childFd);
  if (!parent || !child) return false;
  if (parent->stx_dev_major != child->stx_dev_major || parent->stx_dev_minor != child->stx_dev_minor)
    return false;
  // Kernels before 5.8 tell neither; the device alone then decides.
  if ((parent->stx_mask & STATX_MNT_ID) && (child->stx_mask & STATX_MNT_ID) &&
      parent->stx_mnt_id != child->stx_mnt_id)
    return false;
  return !((child->stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
           (child->stx_attributes & STATX_ATTR_MOUNT_ROOT));
}

std::error_code removeFolder(int parentFd, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  return removeTree(parentFd, name, 0);
}

}  // namespace vx::FolderRemoval
